#include "FigureFiles.h"

#include "IsoArt.h"

namespace datagen {

bool WriteKeyedFigure(DataGenContext& ctx, const std::string& folder, const std::string& name, LcrFile& file,
                      const Image& sheet, const Image* shadows, std::string& list) {
    // The view draws figures by their colour key, not by alpha.
    file.colourKey = kTownColourKey;
    if (!WritePng(ctx, file.texture.c_str(), KeyedFigureSheet(sheet)) ||
        (shadows && !WritePng(ctx, file.shadowTexture.c_str(), KeyedFigureSheet(*shadows))) ||
        !ctx.WriteBinary(folder + name, WriteLcr(file)))
        return false;
    list += name;
    list.push_back('\0');
    return true;
}

} // namespace datagen
