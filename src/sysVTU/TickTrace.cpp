// The per-tick trace line.
#include "sysVTU/TickTrace.h"

#include <cinttypes>
#include <cstdio>

#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysVTU/GameFlow.h"

namespace TickTrace {

std::int32_t sBootState = -1;
std::int32_t sTitleMode = -1;
std::int32_t sTitleScreens = -1;
std::int32_t sTitleScene = -1;

int format(char* out, std::size_t size, const Fields& f) {
  if (f.titleScreens < 0) {
    return std::snprintf(out, size, "tick %" PRIu32 " flag %" PRId32 " boot %" PRId32 " title %" PRId32
                         " draws %" PRIu64 " rng %08" PRIx32,
                         f.tick, f.sectionFlag, f.bootState, f.titleMode, f.draws, f.state);
  }
  return std::snprintf(out, size, "tick %" PRIu32 " flag %" PRId32 " boot %" PRId32 " title %" PRId32
                       " draws %" PRIu64 " rng %08" PRIx32 " screens %" PRId32 " scene %" PRId32,
                       f.tick, f.sectionFlag, f.bootState, f.titleMode, f.draws, f.state, f.titleScreens,
                       f.titleScene);
}

Fields current() {
  Fields f;
  f.tick = qstl::harness::current_tick();
  f.sectionFlag = static_cast<std::int32_t>(GameFlow::mActiveSectionFlag);
  f.bootState = sBootState;
  f.titleMode = sTitleMode;
  f.titleScreens = sTitleScreens;
  f.titleScene = sTitleScene;
  qstl::rng::Counters counters;
  qstl::rng::get_counters(&counters);
  f.draws = counters.sim;
  f.state = qstl::rng::get_sim_state();
  return f;
}

void emit() {
  if (!qstl::harness::tick_trace()) return;
  char line[160];
  format(line, sizeof line, current());
  qstl::os::report("%s\n", line);
}

}  // namespace TickTrace
