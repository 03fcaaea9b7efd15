// File: verify/disc_reference.cpp
//
// The program's reference table, built from disc_reference.def.

#include "qstl/verify/disc_check.h"

namespace qstl::disc {
namespace {

// The table file is included twice. In each pass one macro produces entries and the other expands
// to nothing, and the #undef lines let the second pass define both again.
constexpr Release kReleases[] = {
#define QSTL_DISC_RELEASE(id, disc, version, ...) Release{id, disc, version, {__VA_ARGS__}},
#define QSTL_DISC_OTHER_ID(id)
#include "verify/disc_reference.def"
#undef QSTL_DISC_RELEASE
#undef QSTL_DISC_OTHER_ID
};

constexpr std::string_view kOtherIds[] = {
#define QSTL_DISC_RELEASE(id, disc, version, ...)
#define QSTL_DISC_OTHER_ID(id) std::string_view(id),
#include "verify/disc_reference.def"
#undef QSTL_DISC_RELEASE
#undef QSTL_DISC_OTHER_ID
};

constexpr Reference kReference{kReleases, kOtherIds};

}  // namespace

// The object has static storage, so the reference stays valid on a worker thread after the caller
// is gone.
const Reference& reference() { return kReference; }

}  // namespace qstl::disc
