// The progressive flag, the PAL switch and the restart record.
#include "qstl/runtime/game_video.h"

namespace qstl {
namespace {

int g_progressive = 0;

}  // namespace

int progressive_mode() { return g_progressive; }

void set_progressive_mode(int on) { g_progressive = on != 0 ? 1 : 0; }

RestartRecord& restart_record() {
  static RestartRecord record;
  return record;
}

}  // namespace qstl

namespace qstl::os {

void set_pal60_mode(int) {}

}  // namespace qstl::os
