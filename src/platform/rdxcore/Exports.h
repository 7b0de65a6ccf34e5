#pragma once
// Declares every entry of the list with C linkage and default visibility;
// the library is built with hidden visibility, so only these are exported.

#include "platform/rdxcore/RdxApi.h"

#define RDX_DECLARE_EXPORT(kind, ret, name, params, args) extern "C" RDX_EXPORT ret name params;
RDX_ENTRY_LIST(RDX_DECLARE_EXPORT)
#undef RDX_DECLARE_EXPORT
