/*
 * Makes a uniquely named folder under the system's temporary path, resolves relative names against
 * it, and deletes it on destruction.
 */
#include "kit/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace velmora::test {

TempDir::TempDir(bool enter) {
    std::string templ = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    m_path = templ;
    if (enter) {
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_path);
        m_entered = true;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The working folder is restored before the removal; the error code keeps the destructor from
    // throwing.
    if (m_entered) std::filesystem::current_path(m_oldCwd, ec);
    std::filesystem::remove_all(m_path, ec);
}

void TempDir::Write(const std::string& rel, const std::string& content) const {
    auto p = m_path / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
}

// A file that cannot be opened reads as an empty string.
std::string TempDir::Read(const std::string& rel) const {
    std::ifstream in(m_path / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace velmora::test
