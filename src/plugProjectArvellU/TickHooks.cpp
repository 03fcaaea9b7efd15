// The multi-captain rules' tick hooks with two captains, and the world's
// per-tick digest.
#include "Game/TickHooks.h"

#include <cinttypes>
#include <cstring>

#include "Game/CarryInfoMgr.h"
#include "Game/GameSystem.h"
#include "Game/TimeMgr.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "qstl/session/state_checksum.h"

namespace Game {
CarryNumberMgr* carryNumberMgr = nullptr;
}  // namespace Game

void t2_tick_begin() {}

void t2_view_captain() {}

void t2_draw_overlay(Graphics&) {}

void t2_tick_checksum() {
  qstl::checksum::take_tick_checksum();
  if (!qstl::harness::tick_trace()) return;
  const Game::GameSystem* system = Game::gameSystem;
  const std::int32_t frame = system != nullptr ? system->mFrameCounter : -1;
  const float hour = system != nullptr && system->mTimeMgr != nullptr ? system->mTimeMgr->mHour : 0.0f;
  std::uint32_t hourBits = 0;
  std::memcpy(&hourBits, &hour, sizeof hourBits);
  qstl::rng::Counters counters;
  qstl::rng::get_counters(&counters);
  qstl::os::report("world tick %" PRIu32 " frame %" PRId32 " hour %08" PRIx32 " draws %" PRIu64 " rng %08" PRIx32
                   "\n",
                   qstl::harness::current_tick(), frame, hourBits, counters.sim, qstl::rng::get_sim_state());
}
