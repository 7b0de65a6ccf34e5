// A graphics library that exports every entry but two (see RdxPartial.map):
// the binding must report both and refuse it.
#include "platform/rdxcore/Exports.h"

#include <type_traits>

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {
template <typename T>
T Nothing() {
    if constexpr (!std::is_void_v<T>) return T{};
}
} // namespace

#define RDX_PARTIAL(kind, ret, name, params, args) \
    extern "C" ret name params { return Nothing<ret>(); }
RDX_ENTRY_LIST(RDX_PARTIAL)
