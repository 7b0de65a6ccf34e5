#pragma once
// The root of the engine's classes: it only reports the class name, which
// every derived class returns as its own literal.

#include <string>

namespace velmora {

class CNamedObject {
public:
    CNamedObject() = default;
    explicit CNamedObject(const char* /*className*/) {}
    virtual ~CNamedObject() = default;
    CNamedObject(const CNamedObject&) = default;
    CNamedObject& operator=(const CNamedObject&) { return *this; }

    virtual std::string GetClassName() const { return "CNamedObject"; }
};

} // namespace velmora
