// The random-number self-test and the simulation's perf sampler.
#include "qstl/session/test_aids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "qstl/harness.h"
#include "qstl/runtime/pacing.h"
#include "qstl/session/harness_options.h"
#include "session/run_state.h"

namespace qstl::harness {
namespace {

// Checks a random-number generator given as a table of functions, and times the simulation step of
// a running session. The self-test seeds the generator, moves draws between its SIM, PRES and
// OTHER streams by scope, hand-off and thread, and compares states, counters and sequences. The
// perf half keeps one shared state: perf_tick_begin opens a measurement, perf_sim_end closes it
// and stores a sample, and perf_summary prints the result. perf_sim_end does nothing unless a
// begin came first.
constexpr std::uint32_t kSelftestSeed = 20261122u;
// Both salts have to match the ones srand mixes into the seed, because the self-test recomputes
// the PRES and OTHER start states from them.
constexpr std::uint32_t kPresSalt = 0x50524553u;
constexpr std::uint32_t kOtherSalt = 0x4F544852u;

// Eight SIM draws, eight PRES draws, eight OTHER draws after one seeding.
using Sample = std::array<int, 24>;

int draw_on_new_thread(const RngOps& ops) {
  int value = 0;
  std::thread t([&] { value = ops.rand(); });
  // The join comes before the read of value, so the draw is finished and visible here.
  t.join();
  return value;
}

Sample take_sample(const RngOps& ops) {
  Sample s{};
  // Reseeding first makes each sample independent of earlier draws, so two samples can be compared
  // as a whole.
  ops.srand(kSelftestSeed);
  for (int i = 0; i < 8; ++i) s[i] = ops.rand();
  ops.pres_scope_enter();
  for (int i = 8; i < 16; ++i) s[i] = ops.rand();
  ops.pres_scope_leave();
  // A fresh thread draws outside any hand-off, which puts these eight values in the OTHER part. It
  // writes into s by reference, so it must be joined before s is returned.
  std::thread t([&] {
    for (int i = 16; i < 24; ++i) s[i] = ops.rand();
  });
  t.join();
  return s;
}

// Compares one stream across two samples; part 1, for example, covers elements 8 to 15.
bool same_part(const Sample& a, const Sample& b, int part) {
  return std::equal(a.begin() + part * 8, a.begin() + part * 8 + 8, b.begin() + part * 8);
}

bool parts_equal(const Sample& s, int p, int q) {
  return std::equal(s.begin() + p * 8, s.begin() + p * 8 + 8, s.begin() + q * 8);
}

struct PerfState {
  // -1 means the environment has not been asked yet; perf_enabled then stores 0 or 1.
  int enabled = -1;
  std::vector<float> samples;
  double pass_total = 0.0;
  std::uint64_t pass_count = 0;
  bool have_previous = false;
  std::int64_t previous_start = 0;
  std::int64_t sim_start = 0;
  bool sim_started = false;
  bool interrupted = false;
};

PerfState& perf() {
  static PerfState p;
  return p;
}

bool session_live() {
  const RunState& s = run_state();
  return s.session_running && !s.crash_stopped.load();
}

}  // namespace

const RngOps& real_rng_ops() {
  // The entries are matched to the fields of RngOps by position, so their order must follow the
  // declaration.
  static const RngOps ops = {
      qstl::rng::srand,           qstl::rng::rand,           qstl::rng::mix32,
      qstl::rng::get_state,       qstl::rng::set_sim_state,  qstl::rng::pres_scope_enter,
      qstl::rng::pres_scope_leave, qstl::rng::draw_scope_enter, qstl::rng::draw_scope_leave,
      qstl::rng::set_handoff,     qstl::rng::set_session,    qstl::rng::get_counters,
      qstl::rng::set_perturbation,
  };
  return ops;
}

bool run_rng_selftest(const RngOps& ops) {
  int failures = 0;
  const auto check = [&failures](bool ok, const char* what) {
    // A failed check is counted and printed but does not stop the run, so one run reports every
    // failure.
    if (ok) return;
    ++failures;
    std::fprintf(stderr, "qstl: net: rng selftest: FAILED: %s\n", what);
  };
  const std::uint32_t seed = kSelftestSeed;

  // Clears any perturbation left from before, since the expected PRES and OTHER start states below
  // are computed without one.
  ops.set_perturbation(0, 0);
  ops.srand(seed);
  ops.set_session(true);
  check(ops.get_state(0) == seed, "srand sets SIM to the seed");
  check(ops.get_state(1) == ops.mix32(seed ^ kPresSalt), "srand sets PRES");
  check(ops.get_state(2) == ops.mix32(seed ^ kOtherSalt), "srand sets OTHER");

  ops.set_sim_state(1);
  const int a = ops.rand();
  const int b = ops.rand();
  const int c = ops.rand();
  // From state 1 the generator steps to 1 * 1103515245 + 12345 = 1103527590, and bits 16 to 30 of
  // that are 16838, the first expected draw.
  check(a == 16838 && b == 5758 && c == 10113, "SIM is MSL's LCG");

  qstl::rng::Counters before;
  ops.get_counters(&before);
  const std::uint32_t sim = ops.get_state(0);
  ops.pres_scope_enter();
  // The scope is entered twice on purpose: the five draws after the first leave must still go to
  // PRES, which needs a depth count and not a flag. Together the two loops give the 10 draws
  // checked below.
  ops.pres_scope_enter();
  for (int i = 0; i < 5; ++i) ops.rand();
  ops.pres_scope_leave();
  for (int i = 0; i < 5; ++i) ops.rand();
  ops.pres_scope_leave();
  check(ops.get_state(0) == sim, "PRES draws do not move SIM");

  ops.draw_scope_enter();
  for (int i = 0; i < 3; ++i) ops.rand();
  ops.draw_scope_leave();
  // This leave and the next have no matching enter. The later checks expect the scopes to work as
  // if neither call had been made.
  ops.draw_scope_leave();
  ops.pres_scope_leave();
  check(ops.get_state(0) == sim, "draw-scope draws do not move SIM");

  std::thread other([&ops] {
    for (int i = 0; i < 4; ++i) ops.rand();
  });
  other.join();
  check(ops.get_state(0) == sim, "OTHER draws do not move SIM");

  qstl::rng::Counters after;
  ops.get_counters(&after);
  check(after.pres - before.pres == 10, "pres counter");
  check(after.draw_unflagged - before.draw_unflagged == 3, "draw-unflagged counter");
  check(after.other - before.other == 4 && after.other_in_session - before.other_in_session == 4,
        "other counters");

  // Shows that the unchanged SIM state above came from the scopes and the thread, not from a
  // generator that stands still.
  ops.rand();
  check(ops.get_state(0) != sim, "a main-thread draw outside every scope moves SIM");

  std::uint32_t r = ops.get_state(0);
  ops.set_handoff(true);
  draw_on_new_thread(ops);
  ops.set_handoff(false);
  check(ops.get_state(0) != r, "a draw by another thread during a hand-off moves SIM");
  qstl::rng::Counters handed;
  ops.get_counters(&handed);
  check(handed.handoff - after.handoff == 1, "handoff counter");

  r = ops.get_state(0);
  draw_on_new_thread(ops);
  check(ops.get_state(0) == r, "after the hand-off another thread uses OTHER again");

  const Sample s1 = take_sample(ops);
  const Sample s2 = take_sample(ops);
  check(s1 == s2, "the same seed gives the same three sequences");
  check(!parts_equal(s1, 0, 1) && !parts_equal(s1, 0, 2) && !parts_equal(s1, 1, 2), "the three streams differ");

  ops.set_perturbation(0x12345678u, 0x9ABCDEF0u);
  // take_sample reseeds with the same seed, so a difference from s1 can only come from the
  // perturbation.
  const Sample s3 = take_sample(ops);
  check(same_part(s3, s1, 0), "perturb leaves SIM alone");
  check(!same_part(s3, s1, 1), "perturb changes PRES");
  check(!same_part(s3, s1, 2), "perturb changes OTHER");

  ops.set_perturbation(0, 0);
  const Sample s4 = take_sample(ops);
  check(s4 == s1, "perturb 0 restores the sequences");

  std::fprintf(stderr, "qstl: net: rng selftest %s\n", failures == 0 ? "PASS" : "FAIL");
  return failures == 0;
}

void rng_selftest(const RngOps& ops) {
  const bool pass = run_rng_selftest(ops);
  // Flushes all open output streams before the process ends; this function does not return, and
  // the exit status is 0 for a pass and 1 for a failure.
  std::fflush(nullptr);
  std::exit(pass ? 0 : 1);
}

void rng_selftest() { rng_selftest(real_rng_ops()); }

bool perf_enabled() {
  PerfState& p = perf();
  if (p.enabled < 0) p.enabled = env_flag("QSTL_PERF") ? 1 : 0;
  return p.enabled == 1;
}

void perf_tick_begin() {
  PerfState& p = perf();
  if (!perf_enabled() || !session_live()) return;
  const std::int64_t now = qstl::frame::now_ns();
  // A pass runs from one tick's start to the next. Starts at 100 ms and 117 ms add 17 ms, but the
  // interval is dropped when a non-simulated span interrupted it.
  if (p.have_previous && !p.interrupted) {
    p.pass_total += static_cast<double>(now - p.previous_start) / 1e6;
    ++p.pass_count;
  }
  p.have_previous = true;
  p.previous_start = now;
  p.interrupted = false;
  p.sim_start = now;
  p.sim_started = true;
}

void perf_sim_end() {
  PerfState& p = perf();
  if (!p.sim_started) return;
  // Cleared before the session check, so a tick whose session ended midway gives no sample and
  // cannot be closed a second time.
  p.sim_started = false;
  if (!session_live()) return;
  p.samples.push_back(static_cast<float>(static_cast<double>(qstl::frame::now_ns() - p.sim_start) / 1e6));
}

void perf_mark_interrupted() { perf().interrupted = true; }

std::string perf_summary_text(const std::vector<float>& sim_ms, double pass_total_ms, std::uint64_t pass_count) {
  const std::size_t n = sim_ms.size();
  double avg = 0.0;
  double p50 = 0.0;
  double p99 = 0.0;
  double max = 0.0;
  if (n > 0) {
    std::vector<float> sorted = sim_ms;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0.0;
    for (const float v : sorted) sum += v;
    avg = sum / static_cast<double>(n);
    const auto at = [&](double q) {
      // Rounds to the nearest rank: with 100 samples p50 takes index floor(49.5 + 0.5) = 50 and
      // p99 takes floor(98.01 + 0.5) = 98. No values are interpolated.
      const auto index = static_cast<std::size_t>(std::floor(q * static_cast<double>(n - 1) + 0.5));
      return static_cast<double>(sorted[std::min(n - 1, index)]);
    };
    p50 = at(0.5);
    p99 = at(0.99);
    max = sorted.back();
  }
  const double pass = pass_count == 0 ? 0.0 : pass_total_ms / static_cast<double>(pass_count);
  char text[256];
  std::snprintf(text, sizeof text, "perf ticks=%zu sim avg=%.3f p50=%.3f p99=%.3f max=%.3f ms, pass avg=%.3f ms", n,
                avg, p50, p99, max, pass);
  return text;
}

void perf_summary() {
  if (!perf_enabled()) return;
  const PerfState& p = perf();
  std::fprintf(stderr, "qstl: net: %s\n", perf_summary_text(p.samples, p.pass_total, p.pass_count).c_str());
  std::fflush(stderr);
}

// Also sets enabled back to -1, so the environment flag is read again.
void reset_perf_for_test() { perf() = PerfState{}; }

}  // namespace qstl::harness
