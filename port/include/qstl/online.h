// The online session as the game thread and the start menu see it. With no
// session every call is a no-op.
#pragma once

#include <cstdint>

namespace qstl::online {

// Services the session from the game thread; game_step is false from the
// start-menu loop.
void poll(bool game_step);
// True when there is no session, it has ended, or the tick is not one whose
// inputs the session waits for.
bool gives_up_tick(uint32_t tick);
void note_stall(bool begin, uint32_t tick, int64_t time_ns, int64_t extra);
void report_stall(uint32_t tick, int64_t duration_ns);

}  // namespace qstl::online
