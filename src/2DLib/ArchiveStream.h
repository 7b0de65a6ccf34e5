#pragma once
// A read-only stream over one file of the data archives (or, when the
// archives lack it, of the working folder). The readers of town layouts,
// expedition tables, mission scripts, isometric and creature files use it.
// The destructor does not close: every user closes explicitly.

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct ArcFile;

class CArchiveStream {
public:
    virtual ~CArchiveStream() = default;

    // Opens `name` in the current data archive container; the handle, or
    // none when the file does not exist.
    ArcFile* Open(const char* name);
    void Close();
    // The number of bytes read; 0 without a file.
    uint32_t Read(void* buffer, uint32_t count);
    // Origin 0: from the start; 1: from the current position; 2: back from
    // the end (the offset is subtracted from the length); any other: to 0.
    // Non-zero on success, 0 without a file or outside the file.
    int Seek(int32_t offset, int origin);
    uint32_t GetLength() const;
    bool IsOpen() const { return m_file != nullptr; }

    // The whole of file `name`; false when it is missing.
    static bool ReadAll(const std::string& name, std::vector<uint8_t>& bytes);

private:
    ArcFile* m_file = nullptr;
};

} // namespace velmora
