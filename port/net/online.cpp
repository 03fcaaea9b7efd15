// Entry points of the online session. No session exists until the online
// layer can create one; each call then does what it does without a session.
#include "qstl/online.h"

namespace qstl::online {

void poll(bool game_step) {}
bool gives_up_tick(uint32_t tick) { return true; }
void note_stall(bool begin, uint32_t tick, int64_t time_ns, int64_t extra) {}
void report_stall(uint32_t tick, int64_t duration_ns) {}

}  // namespace qstl::online
