/*
 * Wraps one archive file handle for reading and seeking, and reads whole files through a temporary
 * stream. Open comes first; until it succeeds, and after Close, reads, seeks and the length give
 * 0.
 */
#include "2DLib/ArchiveStream.h"

#include "2DLib/rdx2d/DataArchives.h"
#include "platform/archive/Archive.h"

namespace velmora {

ArcFile* CArchiveStream::Open(const char* name) {
    m_file = arc_CreateFile(GetDataArchive(), name);
    return m_file;
}

void CArchiveStream::Close() {
    if (m_file) arc_ReleaseFile(m_file);
    m_file = nullptr;
}

uint32_t CArchiveStream::Read(void* buffer, uint32_t count) {
    return m_file ? arc_Read(m_file, buffer, count) : 0;
}

int CArchiveStream::Seek(int32_t offset, int origin) {
    if (!m_file) return 0;
    int64_t target = 0;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = int64_t{arc_GetPos(m_file)} + offset; break;
    case 2: target = int64_t{arc_FileLength(m_file)} - offset; break;
    default: target = 0; break;
    }
    // The sum is made in 64 bits so that it cannot wrap before this test. In a 100-byte file,
    // origin 2 with offset 10 gives 90, and 100 itself is allowed.
    if (target < 0 || target > int64_t{arc_FileLength(m_file)}) return 0;
    return arc_Seek(m_file, static_cast<uint32_t>(target));
}

uint32_t CArchiveStream::GetLength() const { return m_file ? arc_FileLength(m_file) : 0; }

bool CArchiveStream::ReadAll(const std::string& name, std::vector<uint8_t>& bytes) {
    bytes.clear();
    CArchiveStream stream;
    if (!stream.Open(name.c_str())) return false;
    bytes.resize(stream.GetLength());
    const uint32_t got = bytes.empty() ? 0 : stream.Read(bytes.data(), uint32_t(bytes.size()));
    stream.Close();
    // A short read leaves only the bytes that arrived.
    bytes.resize(got);
    return true;
}

} // namespace velmora
