/*
 * Turns an object type number and a packed parameter into a town view object, and destroys such
 * objects again. CreateIsoObject lets MakeObject pick the class and set its look, then initialises
 * variants and allocates the timer. Types that exist only as prototypes skip those last steps and
 * give null when an instance is asked for. The caller owns the result and hands it to
 * DestroyIsoObject, which frees the timer before the object.
 */
#include "townview/ObjectFactory.h"

#include "townview/BuildingObjects.h"
#include "townview/ProductionBuildings.h"
#include "townview/SceneryObjects.h"

#include <new>

namespace velmora {

namespace {

template <class T>
T* Make() {
    // A failed allocation gives null instead of throwing, so the cases that set a look test the
    // pointer first.
    return new (std::nothrow) T();
}

// The building of a type made by the type's rule; `prototypeOnly` set when
// the type has no instances of its own.
CStdObj* MakeObject(uint32_t type, uint32_t param, bool prototype, bool& prototypeOnly) {
    // The region style is read at creation time, so it must be set before the objects are made.
    const uint32_t style = g_ObjectView.regionStyle;
    prototypeOnly = false;
    switch (type) {
    case 0: return Make<CMarkthalle>();
    case 1: return Make<CWerftGebaeude>();
    case 2: return Make<CKneipe>();
    case 3:
        if (auto* o = Make<CRathaus>()) {
            o->SetLookIndex(int(style));
            return o;
        }
        return nullptr;
    case 4:
        if (auto* o = Make<CStadtKirche>()) {
            // Each style has a block of four looks: style 2 with a low byte of 1 gives look 2 * 4
            // + 1 = 9.
            o->SetLookIndex(int(style * 4 + (param & 0xFF)));
            return o;
        }
        return nullptr;
    case 5: return Make<CBank>();
    case 6:
    case 10:
    case 55: prototypeOnly = true; return prototype ? Make<CDenkmal>() : nullptr;
    case 7: return Make<CGilde>();
    case 8: return Make<CSchmiede>();
    case 9: return Make<CBadehaus>();
    case 11: return Make<CArsenal>();
    case 18: prototypeOnly = true; return prototype ? Make<CRiff>() : nullptr;
    case 20: prototypeOnly = true; return prototype ? Make<CAnimatedScenery>() : nullptr;
    case 21: return Make<CHafen>();
    case 23: prototypeOnly = true; return prototype ? Make<CStrasse>() : nullptr;
    case 26: prototypeOnly = true; return prototype ? Make<CMauer>() : nullptr;
    case 27: return Make<CWerft>();
    case 41:
        if (auto* o = Make<CTowerObject>()) {
            o->SetLook(style, param);
            return o;
        }
        return nullptr;
    case 42:
    case 80:
    case 81:
        if (auto* o = Make<CWohnhaus>()) {
            // The parameter packs two values, in its low byte and in bits 16 to 23: 0x00030002
            // gives 2 and 3.
            o->SetLook(int(type), int(param & 0xFF), int((param >> 16) & 0xFF));
            return o;
        }
        return nullptr;
    case 44:
        if (auto* o = Make<CSpielerKontor>()) {
            o->SetLookIndex(int(param & 0xFF));
            return o;
        }
        return nullptr;
    case 45: return Make<CGegnerKontor>();
    case 46:
        if (auto* o = Make<CMauerturm>()) {
            o->SetLook(param, style);
            return o;
        }
        return nullptr;
    case 47:
        if (auto* o = Make<CWallObject>()) {
            // The wall gets the whole parameter, its upper half and its second byte: 0x00050201
            // gives 5 for the upper half and 2 for the byte.
            o->SetLook(param, param >> 16, style, (param >> 8) & 0xFF);
            return o;
        }
        return nullptr;
    case 51: return Make<CScheune>();
    case 83: return Make<CBauernhofGetreide>();
    case 84: return Make<CBauernhofHanf>();
    case 85: return Make<CBauernhofSchafe>();
    case 86: return Make<CBauernhofRinder>();
    case 87: return Make<CFischerhaus>();
    case 88: return Make<CBrauerei>();
    case 89: return Make<CImkerei>();
    case 90: return Make<CWeberei>();
    case 91: return Make<CWerkstatt>();
    case 92: return Make<CWeinberg>();
    case 93: return Make<CJagdhuette>();
    case 94: return Make<CSaline>();
    case 95:
        if (auto* o = Make<CMine>()) {
            o->SetFacing(param);
            return o;
        }
        return nullptr;
    case 96: return Make<CEisenhuette>();
    case 97: return Make<CPechsiederei>();
    case 98: return Make<CZiegelei>();
    case 99: return Make<CToepferei>();
    case 100: return Make<CSaegewerk>();
    case 101: return Make<CHospital>();
    case 102:
        if (auto* o = Make<CLagerhaus>()) {
            // A low byte of 32 selects look 0; any other value selects look 1.
            o->SetLookIndex((param & 0xFF) != 32 ? 1 : 0);
            return o;
        }
        return nullptr;
    case 103: return Make<CMuenze>();
    case 104: return Make<CUniversitaet>();
    case 105:
        if (auto* o = Make<CKapelle>()) {
            o->SetLookIndex(int(style));
            return o;
        }
        return nullptr;
    default: prototypeOnly = true; return prototype ? Make<CStdObjGeneric>() : nullptr;
    }
}

} // namespace

CStdObj* CreateIsoObject(uint32_t type, uint32_t param, bool prototype) {
    bool prototypeOnly = false;
    CStdObj* obj = MakeObject(type, param, prototype, prototypeOnly);
    if (!obj || prototypeOnly) return obj;
    // Only instances are initialised from `param`, after their look is set; objects that are not
    // variants skip this.
    if (!prototype)
        if (auto* variant = dynamic_cast<CStdObjVariant*>(obj)) variant->Init(param);
    if (CStdObjData* data = obj->GetSpriteSet()) obj->AllocTimer(data);
    return obj;
}

// A null pointer is accepted, and the caller's pointer is cleared, so a second call does nothing.
// The timer goes first because freeing it needs the live object and its sprite set.
void DestroyIsoObject(CStdObj*& obj) {
    if (!obj) return;
    obj->FreeTimer(obj->GetSpriteSet());
    delete obj;
    obj = nullptr;
}

} // namespace velmora
