#pragma once
// The records that the world object embeds in its pools and its save block.
//
// Each record class is written by its own owner in its own file. A record
// without its own file yet has a short form here: the few fields and calls
// the world itself uses, and an empty save form, so that the world block
// round-trips and grows with each full record.
//
// To wire a real record in: replace its placeholder include below by the
// record's own header and delete the placeholder file; the tick
// (rules/Tick.cpp) already calls the record's steps. Every field and call that
// the world makes of a record is listed in its placeholder file under "What
// the world uses".

#include "world/Town.h"
#include "world/Merchant.h"                // CMerchant
#include "world/Kontor.h"                  // CKontor
#include "world/Business.h"                // CBusiness
#include "battles/TownGuard.h"            // CTownGuard
#include "world/TownInfoHistory.h"
#include "world/ForeignPlace.h"            // CForeignPlace
#include "world/MerchantOffer.h"
