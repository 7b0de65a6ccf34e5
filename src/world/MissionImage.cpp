/*
 * Describes the mission opcodes in one constant table and checks script images against it. The
 * lookups by number and by name read that table directly. For an image, StatementCount first finds
 * where the offset table ends, OperandBytes then measures a single statement by its layout, and
 * ValidateImage combines the two to walk every statement. The count must be known first, because
 * both the start of the statements and the range of jump targets follow from it. The code keeps no
 * state and does not change the image; failure shows in the return value.
 */
#include "world/MissionImage.h"

#include "common/Refusal.h"

#include <array>
#include <charconv>

namespace velmora::mission {

namespace {

// Every opcode's name and operands. Opcodes not listed end a mission.
constexpr std::array<OpcodeInfo, 256> kOpcodeTable = [] {
    // Entries that are not set below keep an empty name and an empty layout, so they take no
    // operand bytes and IsMeaningful reports false for them.
    std::array<OpcodeInfo, 256> t{};
    // The layout is the only source for a statement's length and for its checks, so its characters
    // must follow the operands in byte order. For example, "vvss" means 1 + 1 + 2 + 2 = 6 bytes
    // after the opcode. Setting a number twice would silently replace the first entry.
    auto set = [&](int op, std::string_view name, std::string_view layout) { t[static_cast<size_t>(op)] = {name, layout}; };
    // Control.
    set(0, "wait_until", "v");
    set(10, "set", "vi");
    set(11, "add", "vvv");
    set(12, "sub", "vvv");
    set(13, "mul", "vvv");
    set(14, "div", "vvv");
    set(23, "jlt", "vvss");
    set(24, "jle", "vvss");
    set(25, "jeq", "vvss");
    set(26, "jne", "vvss");
    set(27, "jge", "vvss");
    set(28, "jgt", "vvss");
    set(29, "jump", "s");
    set(60, "time_window", "lvvvv");
    set(88, "load_indirect", "vv");
    set(89, "store_indirect", "vv");
    set(253, "wait_ticks", "vs");
    set(254, "restart_after_days", "v");
    set(255, "end", "");
    // Queries.
    set(1, "merchant_cash", "vv");
    set(2, "days_played", "v");
    set(3, "count_ships_of_class", "vvv");
    set(4, "pick_human", "v");
    set(5, "current_tick", "v");
    set(6, "tick_in_days", "vv");
    set(7, "home_town", "vv");
    set(8, "leading_human", "v");
    set(9, "random_mod", "vv");
    set(15, "pirate_nest_ships", "v");
    set(16, "strongest_ship", "vv");
    set(17, "family_name", "vv");
    set(18, "first_name", "vv");
    set(19, "is_male", "vv");
    set(20, "rank_value", "vv");
    set(21, "home_town_level", "vv");
    set(22, "event_word", "vv");
    set(30, "ship_town", "vv");
    set(31, "ship_near_map_spot", "vvv");
    set(32, "next_ship_name", "v");
    set(33, "random_town", "v");
    set(34, "random_percent", "v");
    set(35, "random_first_name", "vv");
    set(36, "random_family_name", "v");
    set(37, "has_map_letter", "vv");
    set(38, "human_ship_in_port_with", "vvv");
    set(39, "human_ship_at_sea_with", "vvv");
    set(40, "ship_owner", "vv");
    set(41, "next_route_town", "vvvvv");
    set(42, "ship_lies_in", "vvv");
    set(43, "roomiest_ship_in", "vvvv");
    set(44, "pirate_kill_state", "vvv");
    set(45, "company_value", "vv");
    set(46, "standing", "vvv");
    set(47, "scarcest_good", "vvv");
    set(49, "notoriety", "vv");
    set(50, "idle_ship_elsewhere", "nvvv");
    set(51, "convoy_leader", "vv");
    set(52, "population", "vv");
    set(53, "new_game_level", "v");
    set(54, "fit_ship", "vvv");
    set(56, "has_office", "vvv");
    set(57, "human_count", "v");
    set(59, "ship_crew", "vv");
    set(62, "ship_cargo", "vvv");
    set(63, "next_human", "vv");
    set(64, "ship_by_hull", "vvvvv");
    set(66, "hull_percent", "vv");
    set(67, "town_count", "v");
    set(68, "random_office_town", "vv");
    set(69, "under_siege", "vv");
    set(71, "office_stock", "vvvv");
    set(73, "base_value", "vvv");
    set(74, "tavern_mission_open", "vv");
    set(75, "sale_revenue", "vvvv");
    set(78, "ship_load", "vv");
    set(79, "offices_in_town", "vvv");
    set(80, "battle_report_sum", "vvvvv");
    set(82, "weekly_need", "vvv");
    set(83, "town_distance", "vvv");
    set(84, "lead_ship_in", "vvv");
    set(85, "strongest_ship_in", "vvv");
    set(86, "alderman_town", "v");
    set(87, "fastest_ship_in", "vvv");
    set(90, "ship_carrying_most", "vvvv");
    set(91, "nearest_town", "vv");
    set(92, "sea_battle_reported", "vvvv");
    set(94, "office_buildings", "vvvv");
    set(96, "mayor", "vv");
    set(98, "town_stock", "vvv");
    set(101, "town_of_name", "vv");
    set(102, "pirate_of_captain", "vv");
    set(106, "office_holder", "vvv");
    set(107, "wall_stage", "vv");
    set(109, "strongest_fit_ship_in", "vvvv");
    set(110, "roomiest_fit_ship_in", "vvvvv");
    set(111, "next_route_town_for", "vvvvvv");
    set(112, "fit_ship_any", "vvv");
    set(113, "informant_towns", "v");
    set(114, "free_ship", "vv");
    set(115, "is_married", "vv");
    set(116, "ship_with_room_in", "vvvvv");
    // Actions.
    set(58, "hold_ship", "vv");
    set(65, "set_hull", "vvv");
    set(70, "accuse", "vv");
    set(72, "office_extra_load", "vvvv");
    set(76, "town_stock_change", "vvvv");
    set(77, "civic_reputation", "vvv");
    set(81, "sink_pirate", "v");
    set(93, "transfer_ship", "vvv");
    set(95, "transfer_buildings", "vvvvvv");
    set(97, "notoriety_change", "vv");
    set(99, "auction_buildings", "vvvv");
    set(100, "computer_route_share", "v");
    set(103, "create_ship", "vvvvv");
    set(105, "burglary", "vvv");
    set(108, "pirate_mark", "vv");
    set(228, "place_informants", "");
    set(229, "town_fire", "v");
    set(230, "town_satisfaction", "vv");
    set(231, "mission_pirate", "vvvv");
    set(233, "mission_pirate_at", "vvvv");
    set(234, "sink_ship", "v");
    set(235, "set_crew", "vv");
    set(236, "town_plague", "v");
    set(237, "building_fire", "v");
    set(238, "office_stock_change", "vvvvv");
    set(240, "op240", "");
    set(241, "mission_loads", "vvv");
    set(242, "travellers", "vv");
    set(243, "rest_days", "vv");
    set(244, "ship_cargo_change", "vvv");
    set(248, "cash_change", "vv");
    set(249, "mission_pirate_weak", "vvvv");
    set(250, "siege", "v");
    set(251, "bad_harvest", "vv");
    // Letters, messages and pictures.
    set(55, "event_picture", "tt");
    set(104, "candidate_letter", "vvvvvvvv");
    set(232, "treasure_found", "v");
    set(239, "game_end_picture", "v");
    set(245, "show_text", "vt");
    set(246, "map_letter", "vvvvv");
    set(247, "mission_letter", "lvlvlllx");
    return t;
}();

// The default covers the one-byte kinds 'v', 'l' and 'n'. A new wider kind needs its own case
// here, or every operand after it would be read at the wrong position.
size_t KindBytes(char kind) {
    switch (kind) {
    case 'i':
    case 't':
    case 'x':
        return 4;
    case 's':
        return 2;
    default:
        return 1;
    }
}

} // namespace

// A uint8_t cannot exceed 255, so each value has an entry in the table and no range test is
// needed.
const OpcodeInfo& Opcode(uint8_t op) { return kOpcodeTable[op]; }

// Table names are tried before the numeric form. "op12" gives 12, while "op256", "op12x" and a
// bare "op" give -1.
int FindOpcode(std::string_view name) {
    // Unlisted opcodes have empty names; without the empty test, a search for "" would return the
    // first of them.
    for (size_t op = 0; op < kOpcodeTable.size(); ++op)
        if (!kOpcodeTable[op].name.empty() && kOpcodeTable[op].name == name) return static_cast<int>(op);
    if (name.size() > 2 && name.substr(0, 2) == "op") {
        unsigned value = 0;
        const auto digits = name.substr(2);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // from_chars reports success even when it stops at a stray character, so the end pointer
        // must also have reached the end of the digits.
        if (ec == std::errc{} && end == digits.data() + digits.size() && value < 256) return static_cast<int>(value);
    }
    return -1;
}

bool IsMeaningful(uint8_t op) { return !kOpcodeTable[op].name.empty(); }

// The table has no stored length, so it is found from the offsets themselves. With entries 12 and
// 20, the first lowers the limit to 12, the second occupies bytes 8 to 11 and still fits, and the
// next would need bytes up to 16, so the count is 2.
uint32_t StatementCount(const std::vector<uint8_t>& image) {
    if (image.size() < kImageTable + 4) return 0;
    // Entries are read while they lie before every statement they point to.
    size_t lowest = image.size();
    uint32_t count = 0;
    // The cap at 0xFFFF keeps every statement number within the 16 bits of an 's' operand.
    for (size_t at = kImageTable; at + 4 <= image.size() && at + 4 <= lowest && count < 0xFFFF; at += 4) {
        const size_t offset = ImageU32(image, at);
        if (offset < lowest) lowest = offset;
        // An entry that points into itself or into the table before it is not counted. A first
        // offset of 6 therefore gives a count of 0, which ValidateImage refuses.
        if (at + 4 > lowest) break;
        ++count;
    }
    return count;
}

int OperandBytes(const std::vector<uint8_t>& image, size_t at) {
    if (at >= image.size()) return -1;
    const std::string_view layout = kOpcodeTable[image[at]].layout;
    size_t bytes = 0;
    for (char kind : layout) {
        // The count byte is itself read from the image, so it needs its own bounds test before
        // use. Opcode 50 ("nvvv") with a count of 2 has 1 + 3 + 2 = 6 operand bytes.
        if (kind == 'n') {
            if (at + 1 + bytes >= image.size()) return -1;
            bytes += image[at + 1 + bytes]; // the variable bytes it counts
        }
        bytes += KindBytes(kind);
    }
    // A statement may end exactly at the last byte of the image.
    return at + 1 + bytes <= image.size() ? static_cast<int>(bytes) : -1;
}

// A reference at or beyond the end never enters the loop and so gives false.
bool IsTextInside(const std::vector<uint8_t>& image, uint32_t ref) {
    for (size_t i = ref; i < image.size(); ++i)
        if (image[i] == 0) return true;
    return false;
}

bool ValidateImage(const std::vector<uint8_t>& image, std::string* why) {
    const uint32_t count = StatementCount(image);
    if (count == 0) return Refuse(why, "no statement table");
    // A count above 0 means the image holds at least eight bytes, so the header field can be read
    // without another test.
    const uint16_t variables = ImageU16(image, kImageVarCount);
    // Statements may not overlap the offset table: with two entries, the first allowed offset is 4
    // + 8 = 12.
    const size_t firstStatement = kImageTable + 4 * size_t{count};
    for (uint32_t s = 0; s < count; ++s) {
        const size_t at = ImageU32(image, kImageTable + 4 * size_t{s});
        const std::string where = "statement " + std::to_string(s);
        if (at < firstStatement || at >= image.size()) return Refuse(why, where + " lies outside the image");
        // This must pass before the loop below, which reads the operands without testing bounds
        // again.
        if (OperandBytes(image, at) < 0) return Refuse(why, where + " runs past the end of the image");
        size_t pos = at + 1;
        // An opcode without meaning has an empty layout, so nothing is checked beyond its
        // position.
        for (char kind : kOpcodeTable[image[at]].layout) {
            switch (kind) {
            case 'v':
                // Variables are numbered from 0: with three declared, the byte 3 is already
                // refused.
                if (image[pos] >= variables) return Refuse(why, where + " names an undeclared variable");
                break;
            case 's':
                if (ImageU16(image, pos) >= count) return Refuse(why, where + " jumps past the last statement");
                break;
            case 't':
            case 'x':
                if (!IsTextInside(image, ImageU32(image, pos))) return Refuse(why, where + " names a text outside the image");
                break;
            // The counted bytes come after the count byte and the three 'v' operands of "nvvv",
            // hence pos + 4. A layout with a different number of operands after 'n' would need
            // another offset here.
            case 'n':
                for (size_t k = 0; k < image[pos]; ++k)
                    if (image[pos + 4 + k] >= variables) return Refuse(why, where + " names an undeclared variable");
                break;
            default:
                break;
            }
            // This steps over the count byte of an 'n' but not over the bytes it counts, which
            // works because they end the statement.
            pos += KindBytes(kind);
        }
    }
    return true;
}

} // namespace velmora::mission
