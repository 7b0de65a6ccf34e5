// Feeds arbitrary bytes to the numbered interface texts ("textos_spa.txt"),
// a text file of the data set that translators edit. Every line's number
// must find a text, and "#n" values in scripts must resolve through it.
#include "2DLib/ResStrings.h"
#include "FuzzKit.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    fuzz::EnterWorkFolder();
    fuzz::WriteFile(kStringTableFile, {data, size});
    CResStrings table;
    if (!table.Load(kStringTableFile)) std::abort();
    // The number heading each line, as far as it is a number.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        int number = 0;
        for (size_t i = pos; i < end && i < pos + 9 && text[i] >= '0' && text[i] <= '9'; ++i)
            number = number * 10 + (text[i] - '0');
        table.Get(number);
        pos = end + 1;
    }
    g_ResStrings.Clear();
    ResolveTextValue(text);
    table.Add(-1, text);
    if (table.Get(-1) != text) std::abort();
    return 0;
}
