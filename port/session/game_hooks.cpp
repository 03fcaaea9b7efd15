// The early-update record, the loading-pass hooks and the harness's
// synchronous disc wait.
#include "qstl/game_hooks.h"

#include <SDL3/SDL_timer.h>

#include <cstdio>
#include <cstdlib>

#include "qstl/harness.h"
#include "qstl/os/rng.h"
#include "qstl/os/thread.h"
#include "qstl/runtime/frame.h"
#include "qstl/runtime/pacing.h"
#include "session/run_state.h"

namespace qstl::game_hooks {
namespace {

constexpr std::int64_t kDvdWaitWarnNs = 30'000'000'000;
constexpr std::int64_t kDvdWaitSleepNs = 50'000;

// State of the early update and the title's auto-start. ran_early_pending is cleared by its
// reader, while ran_early_this_frame lasts until the next arming. A handicap_aid of -1 means not
// read yet.
struct EarlyUpdateRecord {
  EarlyUpdateRunner runner = nullptr;
  void* armed = nullptr;
  bool inside = false;
  bool first_pass_seen = false;
  bool ran_early_pending = false;
  bool ran_early_this_frame = false;
  bool dvd_wait_warned = false;
  int handicap_aid = -1;
  // The title's auto-start: frames counted, fired, reported.
  int title_frames = 0;
  bool title_fired = false;
  bool title_reported = false;
};

constexpr int kTitleAutostartFrames = 30;
constexpr int kChoiceChallenge = 1;
constexpr int kChoiceVersus = 2;

EarlyUpdateRecord& record() {
  static EarlyUpdateRecord r;
  return r;
}

bool session_live() {
  const qstl::harness::RunState& s = qstl::harness::run_state();
  return s.harness_active && s.session_running && !s.crash_stopped.load();
}

}  // namespace

// Converts whole seconds and the remainder apart, so that a large counter keeps its fine part: 25
// counts at 10 per second give 2 + 0.5. A zero frequency gives 0.
double counter_seconds(std::uint64_t counts, std::uint64_t frequency) {
  if (frequency == 0) return 0.0;
  return static_cast<double>(counts / frequency) +
         static_cast<double>(qstl::frame::counter_to_ns(counts % frequency, frequency)) / 1e9;
}

double now_seconds() { return counter_seconds(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency()); }

int vs_handicap_aid() {
  EarlyUpdateRecord& r = record();
  if (r.handicap_aid >= 0) return r.handicap_aid;
  // Stored before parsing, so a missing or refused value is remembered as 0 and not parsed again.
  r.handicap_aid = 0;
  const char* text = std::getenv("QSTL_VS_HANDICAP");
  if (text == nullptr || text[0] < '0' || text[0] > '9') return 0;
  int value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    // Stopping once the value passes 10 also keeps a long row of digits from overflowing the int.
    if (*c < '0' || *c > '9' || value > 10) return 0;
    value = value * 10 + (*c - '0');
  }
  if (value < 1 || value > 10) return 0;
  r.handicap_aid = value;
  std::printf("qstl: net: perf aid: VS handicap %d (checksums differ from a run without it)\n", value);
  std::fflush(stdout);
  return value;
}

// Settings above zero replace each team's value separately. The environment aid applies when both
// are zero and no online match runs, since it alters the checksums.
void apply_handicaps(std::int32_t team_handicap[2]) {
  const int h0 = qstl::harness::handicap(0);
  const int h1 = qstl::harness::handicap(1);
  if (h0 > 0) team_handicap[0] = h0;
  if (h1 > 0) team_handicap[1] = h1;
  if (h0 == 0 && h1 == 0 && !qstl::harness::online_match_running()) {
    if (const int aid = vs_handicap_aid(); aid > 0) team_handicap[0] = team_handicap[1] = aid;
  }
}

bool is_game_menu_scene(int scene_id) {
  for (const int id : {10010, 10011, 10012, 10013, 10024, 10027}) {
    if (scene_id == id) return true;
  }
  return false;
}

void set_early_update_runner(EarlyUpdateRunner runner) { record().runner = runner; }

// Must come before run_early_update() in each frame, as it also clears what the last frame
// reported.
void arm_early_update(void* section) {
  EarlyUpdateRecord& r = record();
  r.armed = section;
  r.ran_early_pending = false;
  r.ran_early_this_frame = false;
}

void run_early_update() {
  EarlyUpdateRecord& r = record();
  void* section = r.armed;
  // Cleared before the checks, so one arming gives at most one attempt, even when the early update
  // is not allowed.
  r.armed = nullptr;
  if (section == nullptr || r.runner == nullptr || !qstl::frame::update_before_draw()) return;
  // section_nonsim_enter() looks at these two flags while the runner is working, so they must be
  // set before the call.
  r.inside = true;
  r.first_pass_seen = false;
  const bool ran = r.runner(section);
  r.inside = false;
  if (ran) {
    r.ran_early_pending = true;
    r.ran_early_this_frame = true;
  }
}

// Reading clears the flag, so one early run is reported once; ran_early() can be asked repeatedly.
bool take_ran_early() {
  EarlyUpdateRecord& r = record();
  const bool ran = r.ran_early_pending;
  r.ran_early_pending = false;
  return ran;
}

bool ran_early() { return record().ran_early_this_frame; }

bool inside_early_update() { return record().inside; }

void section_nonsim_enter() {
  EarlyUpdateRecord& r = record();
  // Only the first pass inside an early update skips the next hook; later passes in the same run
  // do not.
  if (r.inside && !r.first_pass_seen) {
    r.first_pass_seen = true;
    qstl::frame::skip_next_hook();
  }
  t2_net_nonsim_enter();
}

bool section_nonsim_leave_reads_pads() {
  qstl::harness::ensure_config();
  // True at depth 1 alone, so passes nested deeper answer false.
  return session_live() && t2_net_nonsim_depth() == 1;
}

void section_nonsim_leave() { t2_net_nonsim_leave(); }

// Holds the main thread until the request is done. Off the main thread, outside an active harness
// run or after a crash stop it returns at once without waiting.
void dvd_wait(bool (*done)(void* request), void* request, bool on_main_thread) {
  qstl::harness::ensure_config();
  // From the start of an active harness run, not only once its session
  // runs: the boot posts its first jobs before the first tick, and they
  // must finish at the same frame on every machine too.
  const qstl::harness::RunState& s = qstl::harness::run_state();
  if (!on_main_thread || !s.harness_active || s.crash_stopped.load()) return;
  EarlyUpdateRecord& r = record();
  // The loop's one exit is a finished request, so the handoff is switched off again below. A new
  // way out of the loop would have to do the same.
  qstl::rng::set_handoff(true);
  bool first = true;
  std::int64_t start = 0;
  while (!done(request)) {
    const std::int64_t now = qstl::frame::now_ns();
    // The time counts from the first check that finds the request unfinished.
    if (first) {
      start = now;
      first = false;
    } else if (now - start > kDvdWaitWarnNs && !r.dvd_wait_warned) {
      // The warning appears once, even over several waits, and the wait goes on after it.
      r.dvd_wait_warned = true;
      std::fputs("qstl: net: DVD wait over 30 s (deadlock?)\n", stderr);
      std::fflush(stderr);
    }
    // The leave and return calls must stay paired around the sleep.
    qstl::os::leave_for_host_work();
    qstl::frame::sleep_for(kDvdWaitSleepNs);
    qstl::os::return_from_host_work();
  }
  qstl::rng::set_handoff(false);
}

// Counts polls while a stage is forced. From the 30th on it answers true until
// title_autostart_choice() has delivered the choice, then false for good.
bool title_autostart_poll() {
  EarlyUpdateRecord& r = record();
  if (r.title_reported) return false;
  if (qstl::harness::vs_stage() < 0 && qstl::harness::ch_stage() < 0) return false;
  if (r.title_frames < kTitleAutostartFrames) ++r.title_frames;
  r.title_fired = r.title_frames >= kTitleAutostartFrames;
  return r.title_fired;
}

// Replaces the player's choice once, after the poll has fired, and passes it through otherwise.
// With both kinds of stage forced, Challenge wins.
int title_autostart_choice(int choice) {
  EarlyUpdateRecord& r = record();
  if (!r.title_fired || r.title_reported) return choice;
  r.title_reported = true;
  return qstl::harness::ch_stage() >= 0 ? kChoiceChallenge : kChoiceVersus;
}

void reset_flow_for_test();

void reset_for_test() {
  record() = EarlyUpdateRecord{};
  reset_flow_for_test();
}

}  // namespace qstl::game_hooks
