/*
 * Maps Windows-style file names to what is on disk and does the file work on top of that. A path
 * is first normalized, then resolved one component at a time by looking for an exact or
 * case-insensitive entry in the folder found so far. The existence checks, opens, folder creation
 * and writes go through this resolution. No state is kept between calls, so each one looks at the
 * disk afresh.
 */
#include "platform/base/FilePath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace velmora {

namespace {

// An empty path stands for the working folder, as it does in the folder lookup below.
bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.empty() ? "." : p.c_str(), &st) == 0;
}

// The entry of `dir` that matches `name` ignoring case; exact match first,
// then the alphabetically first case-insensitive match, so the choice does
// not depend on the order the file system lists entries in.
bool FindEntry(const std::string& dir, const std::string& name, std::string& found) {
    std::string exact = dir.empty() ? name : dir + "/" + name;
    if (Exists(exact)) {
        found = name;
        return true;
    }
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        // Keeps the smallest matching name seen so far: with "DATA" and "Data" on disk, a search
        // for "data" gives "DATA".
        if (EqualsNoCase(e->d_name, name) && (!any || std::string(e->d_name) < found)) {
            found = e->d_name;
            any = true;
        }
    }
    ::closedir(d);
    return any;
}

} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Folding by hand keeps the result independent of the locale; bytes outside A-Z, such as
        // those of UTF-8 letters, must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Separators are collapsed before the prefix is dropped: ".\\\\a.ini" becomes ".//a.ini", then
// "./a.ini", then "a.ini". The other order would leave "/a.ini", an absolute path. A path of just
// "." becomes empty.
std::string NormalizePath(std::string_view path) {
    std::string p(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    std::string out;
    out.reserve(p.size());
    for (char c : p) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    while (out.size() >= 2 && out[0] == '.' && out[1] == '/') out.erase(0, 2);
    if (out == ".") out.clear();
    return out;
}

// With "scripts" on disk but no "New" in it, "Scripts\\New\\A.txt" gives "scripts/New/A.txt".
std::string ResolvePath(std::string_view path) {
    std::string norm = NormalizePath(path);
    if (norm.empty()) return ".";
    std::string result;
    size_t pos = 0;
    if (norm[0] == '/') {
        result = "/";
        pos = 1;
    }
    // Turns false at the first component not found; nothing can exist below it, so the rest is
    // appended without searching.
    bool onDisk = true;
    // `pos` equals the size after a trailing slash, which yields an empty component, and is one
    // past it after the last name, which ends the loop.
    while (pos <= norm.size()) {
        size_t slash = norm.find('/', pos);
        if (slash == std::string::npos) slash = norm.size();
        std::string comp = norm.substr(pos, slash - pos);
        pos = slash + 1;
        if (comp.empty()) continue;
        std::string base = result;
        if (!base.empty() && base.back() == '/') base.pop_back();
        std::string name = comp;
        if (onDisk && comp != "." && comp != "..") {
            std::string found;
            // For the root, `base` has been cut to an empty string, which FindEntry would take as
            // the working folder, so "/" is passed instead.
            if (FindEntry(result == "/" ? "/" : base, comp, found))
                name = found;
            else
                onDisk = false;
        }
        if (result.empty())
            result = name;
        else if (result.back() == '/')
            result += name;
        else
            result += "/" + name;
    }
    return result.empty() ? "." : result;
}

bool FileExists(std::string_view path) {
    struct stat st;
    std::string p = ResolvePath(path);
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path) {
    struct stat st;
    std::string p = ResolvePath(path);
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(std::string_view path) {
    std::error_code ec;
    std::string p = ResolvePath(path);
    std::filesystem::create_directories(p, ec);
    // The outcome is judged by looking at the disk, since create_directories also returns false
    // for a folder that already existed.
    return DirectoryExists(p);
}

FILE* OpenFile(std::string_view path, const char* mode) {
    std::string p = ResolvePath(path);
    return std::fopen(p.c_str(), mode);
}

template <typename Buffer>
static bool ReadInto(std::string_view path, Buffer& out) {
    out.clear();
    FILE* f = OpenFile(path, "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error; this tells them apart. On an error `out`
    // keeps the part already read.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool ReadWholeFile(std::string_view path, std::vector<unsigned char>& out) { return ReadInto(path, out); }
bool ReadWholeFile(std::string_view path, std::string& out) { return ReadInto(path, out); }

bool WriteFileAtomic(std::string_view path, const void* data, size_t size) {
    std::string target = ResolvePath(path);
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and replaces the target in one step.
    std::string temp = target + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    // An empty write skips fwrite, so `data` may be null when `size` is 0.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The calls stand left of `&&` so that they run even after a failure: the file must be closed,
    // and buffered data may fail to be written as late as here.
    ok = (std::fflush(f) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace velmora
