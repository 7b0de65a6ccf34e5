#pragma once
// The event record: everything that happens in the world at a set time, once
// or again and again, is a 24-byte `CEvent` with a due tick, a type and 16
// parameter bytes that its type's handler reads.

#include "common/Archive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora {

// The 58 event types; 0xFFFF marks a free record.
enum EventType : uint16_t {
    EREIGNIS_PFEFFER = 0,
    EREIGNIS_KREDITE = 1,
    EREIGNIS_BM_WAHL = 2,
    EREIGNIS_CONTROL = 3,
    EREIGNIS_HANDLER = 4,
    EREIGNIS_ANKLAGE = 5,
    EREIGNIS_WERFTQUALITAET = 6,
    EREIGNIS_STADTFEST = 7,
    EREIGNIS_KAPITAENUPDATE = 8,
    EREIGNIS_MISSERNTE = 9,
    EREIGNIS_VERSTEIGERUNG = 10,
    EREIGNIS_SCHIFFNEUBAU = 11,
    EREIGNIS_GEBURTSTAG = 12,
    EREIGNIS_WETTERKONTROLLE = 13,
    EREIGNIS_ENDBEDINGUNG = 14,
    EREIGNIS_EINBRECHER = 15,
    EREIGNIS_REISENDER = 16,
    EREIGNIS_LIEFERUNG = 17,
    EREIGNIS_EXPEDITION = 18,
    EREIGNIS_SPIELERANGEBOT = 19,
    EREIGNIS_HOTSEATSPIELER = 20,
    EREIGNIS_SPIELERHEIRAT = 21,
    EREIGNIS_WERBER = 22,
    EREIGNIS_NEUEBRAUT = 23,
    EREIGNIS_ANTEILE = 24,
    EREIGNIS_KREDITUPDATER = 25,
    EREIGNIS_NEUESEELEUTE = 26,
    EREIGNIS_MISSION = 27,
    EREIGNIS_SEUCHEINDERSTADT = 28,
    EREIGNIS_FEUERINDERSTADT = 29,
    EREIGNIS_AKTIONDERSTADT = 30,
    EREIGNIS_STADTLOGIK = 31,
    EREIGNIS_AELDERMANNWAHL = 32,
    EREIGNIS_HANSETAG = 33,
    EREIGNIS_STADTANGEBOTE = 34,
    EREIGNIS_BOYKOTT = 35,
    EREIGNIS_BLOCKADE = 36,
    EREIGNIS_TURMFEUER = 37,
    EREIGNIS_BELAGERUNGSFEUER = 38,
    EREIGNIS_KAPITAEN_ABSCHIED = 39,
    EREIGNIS_KAPITAEN_ABWERBEN = 40,
    EREIGNIS_KAPITAEN_FREIGEBEN = 41,
    EREIGNIS_NEUES_KONTOR = 42,
    EREIGNIS_NEUES_SCHIFF = 43,
    EREIGNIS_NEUES_GEWERBE = 44,
    EREIGNIS_HOTSEATGEBOT = 45,
    EREIGNIS_STADTRATSSITZUNG = 46,
    EREIGNIS_DARLEHENGEBERCONTROL = 47,
    EREIGNIS_HANSETAGGRUND = 48,
    EREIGNIS_BESONDERESTEUER = 49,
    EREIGNIS_ELDERMANNAUFGABE = 50,
    EREIGNIS_NORMALEINBRUCH = 51,
    EREIGNIS_KRIEGSFLOTTE = 52,
    EREIGNIS_EISFELDENDE = 53,
    EREIGNIS_HAUS_VERSTEIGERUNG = 54,
    EREIGNIS_STADTSTRAFE_ENDE = 55,
    EREIGNIS_DENKMAL_ENTSCHEIDUNG = 56,
    EREIGNIS_AUTO_MAUER_ERWEITERUNG = 57,
};

inline constexpr uint16_t kEventTypeCount = 58;
inline constexpr uint16_t kFreeEventType = 0xFFFF;
inline constexpr uint16_t kNoEvent = 0xFFFF;

// The list name of an event type ("?" beyond 57), for the debug window.
std::string_view EventTypeName(uint16_t type);

class CEvent {
public:
    static constexpr size_t kRecordSize = 24;

    uint32_t dueTick = 0;
    uint16_t next = kNoEvent;
    uint16_t type = kFreeEventType;
    // Record offsets 8..23.
    std::array<uint8_t, 16> params{};

    bool IsFree() const { return type == kFreeEventType; }

    // Parameter fields by record offset (8..23); reads outside give 0,
    // writes outside are ignored.
    uint8_t U8At(size_t offset) const { return offset >= 8 && offset < 24 ? params[offset - 8] : 0; }
    uint16_t U16At(size_t offset) const {
        return static_cast<uint16_t>(U8At(offset) | (U8At(offset + 1) << 8));
    }
    uint32_t U32At(size_t offset) const {
        return static_cast<uint32_t>(U16At(offset)) | (static_cast<uint32_t>(U16At(offset + 2)) << 16);
    }
    int32_t I32At(size_t offset) const { return static_cast<int32_t>(U32At(offset)); }
    float F32At(size_t offset) const;
    void SetU8At(size_t offset, uint8_t v) {
        if (offset >= 8 && offset < 24) params[offset - 8] = v;
    }
    void SetU16At(size_t offset, uint16_t v) {
        SetU8At(offset, static_cast<uint8_t>(v));
        SetU8At(offset + 1, static_cast<uint8_t>(v >> 8));
    }
    void SetU32At(size_t offset, uint32_t v) {
        SetU16At(offset, static_cast<uint16_t>(v));
        SetU16At(offset + 2, static_cast<uint16_t>(v >> 16));
    }
    void SetI32At(size_t offset, int32_t v) { SetU32At(offset, static_cast<uint32_t>(v)); }
    void SetF32At(size_t offset, float v);

    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U32(dueTick);
        ar.U16(next);
        ar.U16(type);
        ar.Bytes(params.data(), params.size());
    }
};

// One entry of a war fleet's list of results: what befell a ship of a
// merchant in the fleet. New entries go in front (newest first).
struct CWarFleetResult {
    // 0 sunk in a battle, 1 captured, 2 lost at sea, 3 a prize taken; 255 a
    // placeholder.
    uint8_t kind = 255;
    uint8_t merchant = 255;
    uint16_t shipName = 0xFFFF;

    bool operator==(const CWarFleetResult&) const = default;
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U8(kind);
        ar.U8(merchant);
        ar.U16BE(shipName);
    }
};

} // namespace velmora
