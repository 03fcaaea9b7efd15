// Tests of the three-stream random-number generator: the console's sequence,
// seeding, which stream each kind of draw uses, counters, perturbation and
// the call-site audit.

#include "qstl/os/rng.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "os/rng_testing.h"

namespace {

using qstl::rng::Counters;
namespace rng = qstl::rng;

class RngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Generator state is global to the process, so every test starts from a reset, and a zero
    // perturbation leaves the seeded states unchanged by its XOR.
    rng::testing::reset();
    rng::set_perturbation(0, 0);
  }
  void TearDown() override { rng::testing::reset(); }

  // The new thread is never the simulation thread, whatever thread called srand. Joining before
  // the return makes the value safe to read.
  static int draw_on_other_thread() {
    int value = -1;
    std::thread([&] { value = rng::rand(); }).join();
    return value;
  }

  static std::vector<int> draws(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(rng::rand());
    return out;
  }
};

TEST_F(RngTest, FollowsTheConsoleSequence) {
  // Seeding makes the calling thread the simulation thread. The next line then replaces the SIM
  // state, so the seed 7 has no part in the numbers.
  rng::srand(7);
  rng::set_sim_state(1);
  // The first value can be checked by hand: 1 * 1103515245 + 12345 = 1103527590, and shifted right
  // by 16 bits and masked with 0x7FFF that is 16838.
  EXPECT_EQ(draws(3), (std::vector<int>{16838, 5758, 10113}));
}

TEST_F(RngTest, SeedingDerivesPresAndOtherFromTheSeed) {
  rng::srand(20261122);
  // SIM takes the seed as it is: 20261122 is 0x01352902. The other two mix the seed XORed with a
  // constant of their own, so 0x01352902 ^ 0x50524553 = 0x51676C51 for PRES and ^ 0x4F544852 =
  // 0x4E616150 for OTHER.
  EXPECT_EQ(rng::get_sim_state(), 0x01352902u);
  EXPECT_EQ(rng::get_state(0), 0x01352902u);
  EXPECT_EQ(rng::get_state(1), rng::mix32(0x51676C51u));
  EXPECT_EQ(rng::get_state(2), rng::mix32(0x4E616150u));
  // Stream numbers outside 0 to 2 read as 0.
  EXPECT_EQ(rng::get_state(3), 0u);
  EXPECT_EQ(rng::get_state(-1), 0u);
  // mix32 of 0 is 0; of 1 a fixed value, so the constants are the right ones.
  EXPECT_EQ(rng::mix32(0), 0u);
  EXPECT_EQ(rng::mix32(1), 0x688990C0u);
}

TEST_F(RngTest, EveryDrawUsesSimBeforeSeeding) {
  rng::set_sim_state(1);
  // No srand has run, so there is no simulation thread to compare with and even a foreign thread
  // draws from SIM.
  EXPECT_EQ(draw_on_other_thread(), 16838);
  rng::pres_scope_enter();  // no simulation thread yet: ignored
  // The second value of the same sequence: the other thread's draw advanced the state shared by
  // both, and the ignored scope didn't divert this one to PRES.
  EXPECT_EQ(rng::rand(), 5758);
  EXPECT_EQ(rng::pres_scope_leave(), 0);
}

// Which stream moves for each kind of draw, and which counter counts it.
struct RouteCase {
  // Becomes the suffix of the generated test's name, so it may hold only letters, digits and
  // underscores and must be unique in the table.
  const char* name;
  bool pres_scope;
  bool draw_scope;
  bool other_thread;
  // While the hand-off is on, a draw from another thread uses SIM in place of OTHER and is counted
  // apart.
  bool handoff;
  int moved_stream;  // 0 SIM, 1 PRES, 2 OTHER
  // A pointer to member, so that each row can name the one counter it expects to move.
  std::uint64_t Counters::*counter;
};

class RngRouteTest : public RngTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RngRouteTest, DrawMovesOnlyItsStream) {
  const RouteCase& c = GetParam();
  // This thread becomes the simulation thread here, before the scopes are entered, since entering
  // has no effect on any other thread. Starting the session turns counting on.
  rng::srand(1234);
  rng::set_session(true);
  if (c.pres_scope) rng::pres_scope_enter();
  if (c.draw_scope) rng::draw_scope_enter();
  rng::set_handoff(c.handoff);
  // Taken after all the setup, so a difference later can come only from the single draw.
  const std::uint32_t before[3] = {rng::get_state(0), rng::get_state(1), rng::get_state(2)};
  if (c.other_thread) {
    draw_on_other_thread();
  } else {
    rng::rand();
  }
  for (int stream = 0; stream < 3; ++stream) {
    // Checks both directions at once: the expected stream must change and the other two must not.
    EXPECT_EQ(rng::get_state(stream) != before[stream], stream == c.moved_stream)
        << "stream " << stream;
  }
  Counters counters;
  rng::get_counters(&counters);
  EXPECT_EQ(counters.*c.counter, 1u);
  // The five counters split the draws between them, so one draw gives a total of 1.
  // other_in_session is left out because it counts again a part of what other holds.
  const std::uint64_t total = counters.sim + counters.handoff + counters.pres +
                              counters.draw_unflagged + counters.other;
  EXPECT_EQ(total, 1u);
  EXPECT_EQ(counters.other_in_session, c.moved_stream == 2 ? 1u : 0u);
}

// The values after the name are presentation scope, draw scope, other thread, hand-off, moved
// stream and counter. A draw scope alone also draws from PRES but has its own counter, which tells
// such draws from those in a presentation scope.
INSTANTIATE_TEST_SUITE_P(
    Routes, RngRouteTest,
    ::testing::Values(
        RouteCase{"SimThreadOutsideScopes", false, false, false, false, 0, &Counters::sim},
        RouteCase{"PresScope", true, false, false, false, 1, &Counters::pres},
        // A presentation scope wins over a draw scope.
        RouteCase{"PresAndDrawScope", true, true, false, false, 1, &Counters::pres},
        RouteCase{"DrawScope", false, true, false, false, 1, &Counters::draw_unflagged},
        // The hand-off changes nothing for the simulation thread itself.
        RouteCase{"SimThreadDuringHandoff", false, false, false, true, 0, &Counters::sim},
        RouteCase{"OtherThread", false, false, true, false, 2, &Counters::other},
        RouteCase{"OtherThreadDuringHandoff", false, false, true, true, 0, &Counters::handoff},
        // Scopes belong to the simulation thread only.
        RouteCase{"OtherThreadWhileSimInScope", true, false, true, false, 2, &Counters::other}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RngTest, CountsOnlyOnceASessionHasStarted) {
  rng::srand(99);
  // These two draws come before any session and must leave the counters at zero.
  rng::rand();
  draw_on_other_thread();
  Counters counters;
  rng::get_counters(&counters);
  EXPECT_EQ(counters.sim + counters.other, 0u);

  rng::set_session(true);
  rng::pres_scope_enter();
  rng::pres_scope_enter();
  draws(10);
  // Scopes nest, and leaving returns the depth that remains. All ten draws at depth two count as
  // PRES.
  EXPECT_EQ(rng::pres_scope_leave(), 1);
  EXPECT_EQ(rng::pres_scope_leave(), 0);
  rng::draw_scope_enter();
  draws(3);
  EXPECT_EQ(rng::draw_scope_leave(), 0);
  rng::set_session(false);
  // Counting stays on after the session; other-thread draws no longer count
  // as in-session.
  draw_on_other_thread();
  rng::get_counters(&counters);
  EXPECT_EQ(counters.pres, 10u);
  EXPECT_EQ(counters.draw_unflagged, 3u);
  // Only the draw after the session shows up here. The earlier one on another thread was made
  // before counting began.
  EXPECT_EQ(counters.other, 1u);
  EXPECT_EQ(counters.other_in_session, 0u);
  rng::get_counters(nullptr);  // ignored
}

TEST_F(RngTest, ScopesNeverGoBelowZeroAndIgnoreOtherThreads) {
  rng::srand(5);
  // Leaving without entering keeps the depth at 0. If it went negative, the next enter would only
  // bring it back to 0 and its draws would miss PRES.
  EXPECT_EQ(rng::pres_scope_leave(), 0);
  EXPECT_EQ(rng::draw_scope_leave(), 0);
  std::thread([] {
    rng::pres_scope_enter();
    rng::draw_scope_enter();
  }).join();
  // Had the other thread's enter counted, this leave would still return 0, from a depth of 1. The
  // draw below shows that no scope is left open either.
  EXPECT_EQ(rng::pres_scope_leave(), 0);
  EXPECT_EQ(rng::draw_scope_leave(), 0);
  // A draw now still uses SIM.
  const std::uint32_t sim = rng::get_sim_state();
  rng::rand();
  EXPECT_NE(rng::get_sim_state(), sim);
}

TEST_F(RngTest, SameSeedGivesSameSequencesAndStreamsDiffer) {
  auto sequences = [] {
    // Seeding resets all three streams, so the second run starts from the same states however many
    // draws the first one made.
    rng::srand(20261122);
    std::vector<int> sim = draws(8);
    rng::pres_scope_enter();
    std::vector<int> pres = draws(8);
    rng::pres_scope_leave();
    std::vector<int> other;
    std::thread([&] { other = draws(8); }).join();
    return std::vector<std::vector<int>>{sim, pres, other};
  };
  const auto first = sequences();
  const auto second = sequences();
  EXPECT_EQ(first, second);
  EXPECT_NE(first[0], first[1]);
  EXPECT_NE(first[0], first[2]);
  EXPECT_NE(first[1], first[2]);
}

TEST_F(RngTest, PerturbationMovesOnlyPresAndOther) {
  rng::srand(42);
  const std::uint32_t plain[3] = {rng::get_state(0), rng::get_state(1), rng::get_state(2)};
  rng::set_perturbation(0x10, 0x20);
  // A perturbation takes effect at the next seeding, where it is XORed into the finished PRES and
  // OTHER states. SIM keeps the plain seed.
  rng::srand(42);
  EXPECT_EQ(rng::get_state(0), plain[0]);
  EXPECT_EQ(rng::get_state(1), plain[1] ^ 0x10u);
  EXPECT_EQ(rng::get_state(2), plain[2] ^ 0x20u);
  rng::set_perturbation(0, 0);
  rng::srand(42);
  EXPECT_EQ(rng::get_state(1), plain[1]);
  EXPECT_EQ(rng::get_state(2), plain[2]);
}

// One text with the values expected after it. Rejected rows expect 0 for both, even where part of
// the text, such as pres=1, could be read.
struct PerturbCase {
  const char* text;
  std::uint32_t pres;
  std::uint32_t other;
  bool accepted;
};

class RngPerturbTextTest : public RngTest, public ::testing::WithParamInterface<PerturbCase> {};

TEST_P(RngPerturbTextTest, ParsesOrRejectsTheWholeText) {
  const PerturbCase& c = GetParam();
  // Were the old values kept after a rejection, the states below would differ from the expected
  // ones by an XOR with 7.
  rng::set_perturbation(7, 7);  // a rejected text must clear these
  ::testing::internal::CaptureStderr();
  rng::testing::apply_perturbation_text(c.text);
  const std::string err = ::testing::internal::GetCapturedStderr();
  if (c.accepted) {
    // The message prints the parsed numbers in decimal, so other=0x10 is reported as other=16, and
    // a key that isn't given appears as 0.
    EXPECT_EQ(err, "qstl: net: rng perturb pres=" + std::to_string(c.pres) +
                       " other=" + std::to_string(c.other) + "\n");
  } else {
    EXPECT_EQ(err, std::string("qstl: net: bad QSTL_RNG_PERTURB '") + c.text +
                       "' (want pres=<u32>,other=<u32>); ignored\n");
  }
  rng::srand(3);
  // The perturbation is applied after mix32, not to its input, so it flips exactly its own bits of
  // the state.
  EXPECT_EQ(rng::get_state(1), rng::mix32(3u ^ 0x50524553u) ^ c.pres);
  EXPECT_EQ(rng::get_state(2), rng::mix32(3u ^ 0x4F544852u) ^ c.other);
}

// The limit is that of 32 bits: 4294967295 is accepted and 4294967296 is not. The last row is too
// large even for 64 bits, so an overflow while parsing must be rejected too and not wrap to some
// small value.
INSTANTIATE_TEST_SUITE_P(
    Texts, RngPerturbTextTest,
    ::testing::Values(PerturbCase{"pres=1,other=2", 1, 2, true},
                      PerturbCase{"other=0x10", 0, 16, true},      // hexadecimal; pres keeps 0
                      PerturbCase{"pres=010,", 8, 0, true},        // octal, trailing comma
                      PerturbCase{"pres=1,pres=5", 5, 0, true},    // a later item wins
                      PerturbCase{"pres=4294967295", 0xFFFFFFFFu, 0, true},
                      PerturbCase{"pres=4294967296", 0, 0, false},  // 2^32
                      PerturbCase{"pres=x1", 0, 0, false},          // no leading digit
                      PerturbCase{"pres=-1", 0, 0, false},          // sign is not a digit
                      PerturbCase{"seed=1", 0, 0, false},           // unknown key
                      PerturbCase{"pres=1;other=2", 0, 0, false},   // wrong separator
                      PerturbCase{"pres=1,,", 0, 0, false},         // empty item
                      PerturbCase{"pres=0x", 0, 0, false},          // no hex digits
                      PerturbCase{"pres=99999999999999999999999", 0, 0, false}));

TEST_F(RngTest, EmptyPerturbationTextKeepsTheValuesSilently) {
  rng::set_perturbation(3, 4);
  ::testing::internal::CaptureStderr();
  rng::testing::apply_perturbation_text("");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  rng::srand(3);
  EXPECT_EQ(rng::get_state(1), rng::mix32(3u ^ 0x50524553u) ^ 3u);
}

// One call site, so all audited draws share a return address (volatile
// keeps the call from becoming a tail call).
__attribute__((noinline)) int audited_draw() {
  volatile int value = rng::rand();
  return value;
}

TEST_F(RngTest, AuditReportsCallSitesWhenTheSessionEnds) {
  rng::testing::set_audit(true);
  rng::srand(8);
  rng::set_session(true);
  rng::draw_scope_enter();
  // The three draws here and the one on the other thread share a call site but fall into different
  // categories, so the report lists the site twice, with count 3 and count 1.
  for (int i = 0; i < 3; ++i) audited_draw();
  rng::draw_scope_leave();
  std::thread([] { audited_draw(); }).join();
  ::testing::internal::CaptureStderr();
  // The report is written when the session ends, which is why the capture of stderr starts only
  // just before.
  rng::set_session(false);
  rng::set_session(false);  // not in a session: no second report
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The expected module name is the path the test program was started with, as found in argv[0].
  const std::string module = ::testing::internal::GetArgvs()[0];
  const std::string head =
      " (address relative to its module; addr2line -e <module> <address>):\n";
  const auto unflagged = err.find("qstl: net: rng audit draw-unflagged" + head);
  const auto other = err.find("qstl: net: rng audit other-in-session" + head);
  ASSERT_NE(unflagged, std::string::npos) << err;
  ASSERT_NE(other, std::string::npos) << err;
  EXPECT_LT(unflagged, other);
  // Both sites are in the test binary, so each line names a module.
  EXPECT_NE(err.find(" count=3 module=" + module), std::string::npos) << err;
  EXPECT_NE(err.find(" count=1 module=" + module), std::string::npos) << err;
  EXPECT_EQ(err.find("more calls"), std::string::npos);
  // No further heading may follow the second one. This is what shows that the repeated
  // set_session(false) printed nothing.
  EXPECT_EQ(err.find("rng audit", other + head.size()), std::string::npos);
}

TEST_F(RngTest, NoAuditReportWhenAuditIsOff) {
  // The rest repeats the audited steps, with a draw that would be reported, so the silence comes
  // from the switch alone.
  rng::testing::set_audit(false);
  rng::srand(8);
  rng::set_session(true);
  rng::draw_scope_enter();
  audited_draw();
  rng::draw_scope_leave();
  ::testing::internal::CaptureStderr();
  rng::set_session(false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
