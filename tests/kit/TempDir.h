#pragma once
// A temporary folder for a test, removed with everything in it afterwards.
// Optionally made the working folder for the test's lifetime, since the game
// opens its files relative to the working folder.

#include <filesystem>
#include <string>

namespace velmora::test {

class TempDir {
public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& rel) const { return (m_path / rel).string(); }
    // Writes a text file below the folder (creating subfolders).
    void Write(const std::string& rel, const std::string& content) const;
    std::string Read(const std::string& rel) const;

private:
    std::filesystem::path m_path;
    std::filesystem::path m_oldCwd;
    bool m_entered = false;
};

} // namespace velmora::test
