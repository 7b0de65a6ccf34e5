#pragma once
// Resource ids of the ship side menu's pictures in the side menus' texture
// list, which the shared side-menu art lists with its own.

namespace shipmenu {

inline constexpr int kKnotenId = 20100;
inline constexpr int kKugelBigId = 20101;
inline constexpr int kKugelSmallId = 20102;
inline constexpr int kCrewSmallId = 20103;
inline constexpr int kSunkenId = 20104;
inline constexpr int kSailingId = 20105;
inline constexpr int kAnchorId = 20106;
inline constexpr int kWeaponsId = 20107;
inline constexpr int kMegaFassId = 20108;
inline constexpr int kMegaFassWhiteId = 20109;
inline constexpr int kFassId = 20110;
inline constexpr int kLastId = 20111;
inline constexpr int kWarenwertId = 20112;
inline constexpr int kKaptainId = 20113;
inline constexpr int kRepairId = 20114;
inline constexpr int kMoralHeuerId = 20115;
inline constexpr int kBonusId = 20116;
inline constexpr int kWaffenId = 20117;
inline constexpr int kLagerId = 20118;
inline constexpr int kDeckId = 20119;
inline constexpr int kShipId = 20120;       // four classes
inline constexpr int kConvoyShipId = 20124; // four classes
inline constexpr int kBackShipId = 20128;   // four classes
inline constexpr int kMaskeId = 20132;
inline constexpr int kPiratId = 20133;
inline constexpr int kAutoTradeId = 20134;
inline constexpr int kPageButtonsId = 20135;
inline constexpr int kFirstId = kKnotenId;
inline constexpr int kIdCount = kPageButtonsId - kKnotenId + 1;

} // namespace shipmenu
