#pragma once
// One value a control shows: a text with four numbers beside it. Text boxes
// and buttons show the text of the value bound to them, list boxes keep one
// per cell, the slider's "string" type indexes an array of them.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CListValue {
public:
    CListValue() = default;
    virtual ~CListValue() = default;
    CListValue(const CListValue&) = default;
    CListValue& operator=(const CListValue&) = default;

    const std::string& SetText(std::string_view text) { return m_text = std::string(text); }
    const int32_t& SetInt(const int32_t& v) { return m_int = v; }
    const uint8_t& SetFlag(const uint8_t& v) { return m_flag = v; }
    const uint32_t& SetUnsigned(const uint32_t& v) { return m_unsigned = v; }
    const double& SetDouble(const double& v) { return m_double = v; }

    const std::string& GetText() const { return m_text; }
    int32_t GetInt() const { return m_int; }
    uint8_t GetFlag() const { return m_flag; }
    uint32_t GetUnsigned() const { return m_unsigned; }
    double GetDouble() const { return m_double; }

    void CopyFrom(const CListValue& other) { *this = other; }
    void Clear();

    // The comparisons join the per-field results: ordering operators are true
    // when ANY field satisfies them, equality when ALL fields are equal. List
    // boxes sort with comparators of their own; these keep the game's rules.
    bool operator>(const CListValue& o) const;
    bool operator>=(const CListValue& o) const;
    bool operator<(const CListValue& o) const;
    bool operator<=(const CListValue& o) const;
    bool operator==(const CListValue& o) const;
    bool operator!=(const CListValue& o) const;

    // Byte order of CP1252 text (case-sensitive, bytes unsigned): <0, 0, >0.
    static int CompareText(std::string_view a, std::string_view b);

private:
    std::string m_text;
    int32_t m_int = 0;
    uint8_t m_flag = 0;
    uint32_t m_unsigned = 0;
    double m_double = 0.0;
};

} // namespace velmora
