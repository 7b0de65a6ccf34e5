/*
 * Runs the registered generators against one output folder and turns the outcome into an exit
 * code. Registration objects fill a list before main starts; main then sorts a copy by order
 * number and hands the same context to each generator. Their shared text is collected in memory
 * and reaches the disk only after the last one has run. An error anywhere sets a flag in the
 * context, which decides whether the stamp file is written.
 */
#include "DataGen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

namespace fs = std::filesystem;

namespace datagen {

namespace {
struct Entry {
    const char* name;
    int order;
    GeneratorFn fn;
};
// A local static is built on first use, so registrations from other source files can add to it
// whatever order their static objects are initialised in.
std::vector<Entry>& Registry() {
    static std::vector<Entry> r;
    return r;
}

// The sizes are compared first, so a file's bytes are read only when they could match.
bool SameContent(const fs::path& p, const void* data, size_t size) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) != size) return false;
    std::ifstream in(p, std::ios::binary);
    std::vector<char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old.size() == size && std::equal(old.begin(), old.end(), static_cast<const char*>(data));
}

bool WriteIfChanged(const fs::path& p, const void* data, size_t size) {
    if (SameContent(p, data, size)) return true;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}
} // namespace

GeneratorRegistration::GeneratorRegistration(const char* name, int order, GeneratorFn fn) {
    Registry().push_back({name, order, fn});
}

std::string DataGenContext::PathOf(std::string_view rel) const { return (fs::path(m_root) / rel).string(); }

bool DataGenContext::WriteText(std::string_view rel, std::string_view text) {
    if (!WriteIfChanged(PathOf(rel), text.data(), text.size())) {
        Error("cannot write " + std::string(rel));
        return false;
    }
    return true;
}

bool DataGenContext::WriteBinary(std::string_view rel, const std::vector<uint8_t>& bytes) {
    if (!WriteIfChanged(PathOf(rel), bytes.data(), bytes.size())) {
        Error("cannot write " + std::string(rel));
        return false;
    }
    return true;
}

bool DataGenContext::MakeDir(std::string_view rel) {
    std::error_code ec;
    fs::create_directories(PathOf(rel), ec);
    // create_directories also returns false when the folder already exists, so success is judged
    // by whether the folder is there afterwards.
    if (!fs::is_directory(PathOf(rel))) {
        Error("cannot create folder " + std::string(rel));
        return false;
    }
    return true;
}

// The source path is used as given, while `rel` is taken below the root.
bool DataGenContext::CopyFrom(std::string_view source, std::string_view rel) {
    std::ifstream in(std::string(source), std::ios::binary);
    if (!in) {
        Error("missing source file " + std::string(source));
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return WriteBinary(rel, bytes);
}

void DataGenContext::AddToFile(std::string_view rel, std::string_view text) {
    // A linear search keeps the files in the order they were first named, and each file's parts in
    // the order of the calls.
    for (auto& [name, content] : m_shared)
        if (name == rel) {
            content += text;
            return;
        }
    m_shared.emplace_back(std::string(rel), std::string(text));
}

bool DataGenContext::WriteSharedFiles() {
    bool ok = true;
    // WriteText stands left of `&& ok` so that one failed file does not keep the others from being
    // written.
    for (const auto& [name, content] : m_shared) ok = WriteText(name, content) && ok;
    return ok;
}

void DataGenContext::Error(std::string_view message) {
    // A string_view need not end in a null, so its length is passed as the precision.
    std::fprintf(stderr, "datagen: %.*s\n", static_cast<int>(message.size()), message.data());
    m_failed = true;
}

} // namespace datagen

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    datagen::DataGenContext ctx(argv[1]);
    auto entries = datagen::Registry();
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::tie(a.order, a.name) < std::tie(b.order, b.name);
    });
    for (const auto& e : entries) {
        // A failure does not end the loop; the later generators still run and report their own
        // errors.
        if (!e.fn(ctx)) ctx.Error(std::string("generator failed: ") + e.name);
    }
    ctx.WriteSharedFiles();
    if (ctx.HadError()) return 1;
    return ctx.WriteText(".datagen-stamp", "generated\n") ? 0 : 1;
}
