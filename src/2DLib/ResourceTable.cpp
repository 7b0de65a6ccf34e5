/*
 * Shares packed textures by id and counts the references to each. Texture lists from a script are
 * counted separately: the first load of a list takes one reference per id, further loads raise
 * only the list's own count, and the last release reads the script again to give the texture
 * references back. Textures can also be loaded or handed in singly, and they share the same
 * entries. The table owns the textures, and lookups lend out plain pointers.
 */
#include "2DLib/ResourceTable.h"

#include "2DLib/ScriptCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velmora {

CResourceTable g_ResourceTable;

namespace {
// Words split at blanks and tabs; a word in double quotes may hold blanks.
std::vector<std::string> SplitWords(const std::string& text, bool quotes) {
    std::vector<std::string> words;
    size_t pos = 0;
    while (true) {
        pos = text.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) break;
        if (quotes && text[pos] == '"') {
            size_t end = text.find('"', pos + 1);
            // A quote that is never closed takes the rest of the text as its word.
            words.push_back(text.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1));
            if (end == std::string::npos) break;
            pos = end + 1;
            continue;
        }
        // With quotes on, an opening quote also ends a plain word, so a"b c" gives a and then b c.
        size_t end = text.find_first_of(quotes ? " \t\"" : " \t", pos);
        words.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end;
    }
    return words;
}
} // namespace

bool CResourceTable::ReadList(std::string_view file, int list, std::vector<int>& ids,
                              std::vector<std::string>& files) {
    char name[32];
    std::snprintf(name, sizeof name, "TEXLIST%d", list);
    int count = g_ScriptCache.GetInt(name, "Count", -1, file);
    // A missing section or Count gives -1 and ends here, with both output vectors untouched.
    if (count <= 0) return false;
    if (count > kMaxListCount) count = kMaxListCount;
    std::string fileText = g_ScriptCache.GetString(name, "Files", "invalid.tga", file).substr(0, 8191);
    std::string idText = g_ScriptCache.GetString(name, "IDs", "-1", file).substr(0, 8191);
    // Count alone fixes the number of ids. With Count 3 and IDs "10 11" the result is 10, 11, -1;
    // surplus words are ignored.
    ids.assign(static_cast<size_t>(count), -1);
    auto idWords = SplitWords(idText, false);
    for (size_t i = 0; i < ids.size() && i < idWords.size(); ++i)
        ids[i] = static_cast<int>(std::strtol(idWords[i].c_str(), nullptr, 10));
    files = SplitWords(fileText, true);
    return true;
}

// The result does not tell whether the textures loaded: a file that fails is passed over, and only
// a negative list number gives false.
bool CResourceTable::LoadTexList(std::string_view file, int list) {
    if (list < 0) return false;
    for (auto& l : m_lists)
        if (l.list == list) {
            ++l.refs;
            return true;
        }
    std::vector<int> ids;
    std::vector<std::string> files;
    // A list that cannot be read is not recorded, so a later ReleaseTexList for it returns false.
    if (!ReadList(file, list, ids, files)) return true;
    // When the names run out the last one serves the remaining ids; a list
    // without names loads nothing but is recorded all the same.
    if (!files.empty())
        for (size_t i = 0; i < ids.size(); ++i) LoadTexture(files[std::min(i, files.size() - 1)], ids[i]);
    m_lists.push_back({list, 1});
    return true;
}

bool CResourceTable::ReleaseTexList(std::string_view file, int list) {
    if (list < 0) return false;
    auto it = std::find_if(m_lists.begin(), m_lists.end(), [list](const ListEntry& l) { return l.list == list; });
    if (it == m_lists.end()) return false;
    if (it->refs > 0) --it->refs;
    if (it->refs > 0) return true;
    m_lists.erase(it);
    // The entry keeps only the list number and count, so the ids come from the script once more.
    // The caller must pass the file the list was loaded from, or other textures lose references.
    // An id named twice took two references and gives two back here.
    std::vector<int> ids;
    std::vector<std::string> files;
    if (ReadList(file, list, ids, files))
        for (int id : ids)
            if (FindByID(id)) ReleaseTexture(id);
    return true;
}

// The id alone is the key: when it is already present, the file name is ignored and the existing
// texture gains a reference.
bool CResourceTable::LoadTexture(std::string_view file, int id) {
    for (auto& t : m_textures)
        if (t.id == id) {
            ++t.refs;
            return true;
        }
    auto texture = std::make_unique<CPackedTexture>();
    if (!texture->Load(file, id)) return false;
    m_textures.push_back({std::move(texture), id, 1});
    return true;
}

// Ownership passes in whatever the outcome, so a refused texture is destroyed on return and the
// caller must not keep a raw pointer to it.
bool CResourceTable::AddTexture(std::unique_ptr<CPackedTexture> texture) {
    if (!texture || texture->GetFrameCount() == 0 || texture->GetResourceID() == -1) return false;
    int id = texture->GetResourceID();
    for (auto& t : m_textures)
        if (t.id == id) {
            // The table keeps its own copy; the one offered is dropped.
            ++t.refs;
            return true;
        }
    m_textures.push_back({std::move(texture), id, 1});
    return true;
}

bool CResourceTable::ReleaseTexture(int id) {
    auto it = std::find_if(m_textures.begin(), m_textures.end(), [id](const TextureEntry& t) { return t.id == id; });
    if (it == m_textures.end()) return false;
    if (it->refs > 0) --it->refs;
    // Erasing the entry destroys the texture, and pointers obtained from FindByID dangle from then
    // on.
    if (it->refs == 0) m_textures.erase(it);
    return true;
}

bool CResourceTable::ReleaseTexture(const CPackedTexture* texture) {
    if (!texture) return false;
    // The match is by id, not by address, so a different object with the same id releases the
    // table's entry.
    return ReleaseTexture(texture->GetFrameCount() == 0 ? -1 : texture->GetResourceID());
}

// The pointer stays valid while other textures are added, because the vector moves only the owning
// pointers, not the textures.
CPackedTexture* CResourceTable::FindByID(int id) const {
    for (const auto& t : m_textures)
        if (t.id == id) return t.texture.get();
    return nullptr;
}

bool CResourceTable::GetFrame(int id, int frame, int* texture, FrameRect& rect) const {
    const CPackedTexture* t = FindByID(id);
    return t && t->GetFrame(frame, texture, rect);
}

bool CResourceTable::HasFrame(int id, int frame) const {
    const CPackedTexture* t = FindByID(id);
    return t && frame >= 0 && frame < t->GetFrameCount();
}

// Drops everything whatever the counts say, so references still held elsewhere no longer stand for
// anything.
void CResourceTable::Clear() {
    m_textures.clear();
    m_lists.clear();
}

int CResourceTable::GetTextureRefs(int id) const {
    for (const auto& t : m_textures)
        if (t.id == id) return t.refs;
    return 0;
}

int CResourceTable::GetListRefs(int list) const {
    for (const auto& l : m_lists)
        if (l.list == list) return l.refs;
    return 0;
}

} // namespace velmora
