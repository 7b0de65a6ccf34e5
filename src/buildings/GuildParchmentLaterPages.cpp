// The guild window's auction, convoy and trading-post pages and what the
// simulation tells them, until each is built in a file of its own.
#include "buildings/GuildParchment.h"

namespace velmora {

void CGuildParchment::PrepareAuctionSchedule() {
    // TODO: fetches the coming auctions with the local merchant's marks and his ships in the town.
}
bool CGuildParchment::UpdateAuctionSchedule() {
    // TODO: the "Aviso" marks, the ship arrows and the consignment of a ship.
    return false;
}
void CGuildParchment::DrawAuctionSchedule(Point3) {
    // TODO: draws each coming auction on its strip and the ship offered for auction.
}
void CGuildParchment::PrepareAuctionRoom() {
    // TODO: fetches the auction listing for the town's room.
}
bool CGuildParchment::UpdateAuctionRoom() {
    // TODO: the live bid, or the sealed bid of a game at one computer.
    return false;
}
void CGuildParchment::DrawAuctionRoom(Point3) {
    // TODO: draws the article, its price and the highest bidder of the running auction.
}
void CGuildParchment::DrawSealedBidRoom(Point3) {
    // TODO: draws the chosen article and the bid box of a game at one computer.
}
void CGuildParchment::DrawAuctionResults(Point3) {
    // TODO: draws the result lines of the auction that just ended.
}
void CGuildParchment::PrepareConvoys() {
    // TODO: fetches and orders the public convoys and sizes the scroll list.
}
bool CGuildParchment::UpdateConvoys() {
    // TODO: fetches the public convoys afresh and scrolls the list.
    return false;
}
void CGuildParchment::DrawConvoys(Point3) {
    // TODO: draws four lines for each public convoy.
}
void CGuildParchment::PrepareTradingPostMap() {
    // TODO: renders the discovery map and builds the trading-post marks.
}
bool CGuildParchment::UpdateTradingPostMap() {
    // TODO: renders the map again when the discoveries changed.
    return false;
}
void CGuildParchment::DrawTradingPostMap(Point3) {
    // TODO: draws the map, its marks and the hovered post's texts.
}
void CGuildParchment::HoverTradingPost(Point3) {
    // TODO: the trading post nearest the pointer within 15 pixels is hovered.
}
void CGuildParchment::PrepareContracts() {
    // TODO: builds the contract lines and sizes the scroll list.
}
bool CGuildParchment::UpdateContracts() {
    // TODO: scrolls the contract list.
    return false;
}
void CGuildParchment::DrawContracts(Point3) {
    // TODO: draws the local merchant's contracts with the trading posts.
}

void CGuildParchment::AddAuctionLine(uint8_t, uint16_t, int32_t, uint8_t, uint8_t) {
    // TODO: keeps the result line of a knocked-down article for page 6.
}
void CGuildParchment::RefreshAuctionRoom() {
    // TODO: repaints the auction room while it shows.
}
void CGuildParchment::OnAuctionItemSold() {
    // TODO: shows the auction's results on page 6.
}
void CGuildParchment::OnAuctionReset() {
    // TODO: forgets the results and the room's article after the auctions were read afresh.
}
void CGuildParchment::RefreshContracts() {
    // TODO: builds the contract lines again while page 8 shows.
}

} // namespace velmora
