#pragma once
// The data generator's frame. Every generator is a function that writes its
// files into the data set through a DataGenContext; it registers itself with
// VELMORA_DATAGEN so that adding a generator needs no edit elsewhere.
// Output must be deterministic: same sources, same bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

class DataGenContext {
public:
    explicit DataGenContext(std::string root) : m_root(std::move(root)) {}

    const std::string& Root() const { return m_root; }
    std::string PathOf(std::string_view rel) const;

    // Writes a file below the root (creating folders). Unchanged files are
    // left alone so their times stay as they were.
    bool WriteText(std::string_view rel, std::string_view text);
    bool WriteBinary(std::string_view rel, const std::vector<uint8_t>& bytes);
    bool MakeDir(std::string_view rel);
    // Adds text to a file that several generators share (for example the
    // sections of "scripts/default.ini"). Shared files are written after every
    // generator ran, their parts in generator order.
    void AddToFile(std::string_view rel, std::string_view text);
    bool WriteSharedFiles();

    // Copies an outside file (a font from a Debian package) into the set.
    bool CopyFrom(std::string_view source, std::string_view rel);

    void Error(std::string_view message);
    bool HadError() const { return m_failed; }

private:
    std::string m_root;
    bool m_failed = false;
    std::vector<std::pair<std::string, std::string>> m_shared;
};

using GeneratorFn = bool (*)(DataGenContext&);

struct GeneratorRegistration {
    // Generators run in ascending `order`, then by name.
    GeneratorRegistration(const char* name, int order, GeneratorFn fn);
};

} // namespace datagen

#define VELMORA_DATAGEN_CAT2(a, b) a##b
#define VELMORA_DATAGEN_CAT(a, b) VELMORA_DATAGEN_CAT2(a, b)
#define VELMORA_DATAGEN(name, order, fn) \
    static ::datagen::GeneratorRegistration VELMORA_DATAGEN_CAT(g_datagen_, __COUNTER__)(name, order, fn)
