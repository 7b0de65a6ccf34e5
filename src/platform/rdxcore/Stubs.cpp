// The entries no part of the game calls: each returns its failure value
// (0 or none), so a caller learns at once that the feature is not offered.
#include "platform/rdxcore/Exports.h"

#include <type_traits>

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {
template <typename T>
T Failure() {
    if constexpr (!std::is_void_v<T>) return T{};
}
} // namespace

#define RDX_STUB_IMPL(ret, name, params, args)
#define RDX_STUB_STUB(ret, name, params, args) \
    extern "C" ret name params { return Failure<ret>(); }
#define RDX_STUB_BOUND(ret, name, params, args) RDX_STUB_STUB(ret, name, params, args)
#define RDX_STUB(kind, ret, name, params, args) RDX_STUB_##kind(ret, name, params, args)
RDX_ENTRY_LIST(RDX_STUB)
