#pragma once
// The debug window reads the game's chains (a merchant's ships, a town's
// offices, an office's businesses) as they stand, damaged ones included:
// a chain that comes back to a record already met ends there, so a loop is
// drawn once round.

#include "common/Pool.h"

#include <cstdint>
#include <vector>

namespace velmora {

// Calls fn(index, record) once for each record of the chain of `pool` from
// `head` through `next`.
template <class Pool, class Record, typename Fn>
void ForEachOnce(const Pool& pool, uint16_t head, uint16_t Record::*next, Fn fn) {
    std::vector<bool> met(pool.Size(), false);
    pool.ForEachInChain(head, next, [&](uint16_t i, const Record& r) {
        if (met[i]) return Walk::Stop;
        met[i] = true;
        fn(i, r);
        return Walk::Next;
    });
}

} // namespace velmora
