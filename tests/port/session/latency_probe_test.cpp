// The latency probe on fake timestamps: its start line, the press estimate
// from the pump ring, repeats and peeked presses, the give-up, the wait for
// the frame in flight, the marker's hold and the summaries.
#include "qstl/session/latency_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "port/session/harness_fixture.h"
#include "qstl/harness.h"

namespace {

using qstl::probe::PressEvent;

std::int64_t g_now = 0;
std::uint32_t g_bits = 0;
bool g_early = false;
int g_in_flight = 0;
int g_markers = 0;
int g_sleeps = 0;

class LatencyProbe : public harness_test::HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    qstl::probe::reset_for_test();
    g_now = 1'000'000'000;
    g_bits = 0;
    g_early = false;
    g_in_flight = 0;
    g_markers = 0;
    g_sleeps = 0;
    qstl::probe::Hooks h;
    h.pad_bits = [] { return g_bits; };
    h.ran_early = [] { return g_early; };
    h.draw_marker = [] { ++g_markers; };
    h.presents_in_flight = [] { return g_in_flight; };
    h.now_ns = [] { return g_now; };
    h.sleep_ns = [](std::int64_t ns) {
      ++g_sleeps;
      g_now += ns;
      if (g_in_flight > 0 && g_sleeps == 30) g_in_flight = 0;  // the frame leaves after 3 ms
    };
    qstl::probe::set_hooks(h);
  }
  void TearDown() override {
    qstl::probe::reset_for_test();
    HarnessTest::TearDown();
  }
  // Turns the probe on quietly in a run with a window.
  void turn_on() {
    qstl::harness::Config c;
    c.latency_probe = true;
    apply(c);
    testing::internal::CaptureStderr();
    qstl::probe::init(0);
    testing::internal::GetCapturedStderr();
  }
  static PressEvent key(std::uint64_t t, bool repeat = false) { return {PressEvent::kKeyDown, repeat, t}; }
  // A frame whose pump ran from `start` for 1 ms.
  static void pump(std::int64_t start) {
    g_now = start;
    qstl::probe::note_pump();
    g_now = start + 1'000'000;
    qstl::probe::note_read();
  }
  // The pads show the press at this frame's end; the next frame's tick
  // picture shows it.
  static std::string measure(std::int64_t read_at, std::int64_t present_at) {
    g_bits = 0x100;
    g_now = read_at;
    qstl::probe::frame_end();
    qstl::probe::frame_end();
    qstl::probe::before_tick_present();
    g_now = present_at;
    testing::internal::CaptureStderr();
    qstl::probe::presented(true);
    g_bits = 0;
    qstl::probe::frame_end();
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(LatencyProbe, StartLineAndHeadlessRuns) {
  struct Case {
    bool headless;
    long long margin;
    const char* order;
    const char* line;
  };
  const Case cases[] = {
      {false, 1500, "update", "qstl: probe: on (sim channel, update-first, late sample 1500 us)\n"},
      {false, 0, "draw", "qstl: probe: on (sim channel, draw-first, late sample off)\n"},
      {true, 1500, "update", ""},
  };
  for (const Case& c : cases) {
    clean();
    qstl::harness::Config config;
    config.latency_probe = true;
    config.headless = c.headless;
    config.tick_order = std::string(c.order) == "update" ? 1 : 0;
    apply(config);
    testing::internal::CaptureStderr();
    qstl::probe::init(c.margin);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(qstl::probe::enabled(), !c.headless);
  }
}

TEST_F(LatencyProbe, APressThePumpDeliveredIsPlacedBetweenTwoPumps) {
  turn_on();
  pump(10'000'000);
  pump(26'000'000);
  pump(30'000'000);
  // Stamped while the 26 ms pump ran (the newest, at 30 ms, came later):
  // the press came between the 10 ms and the 26 ms pumps, at their middle.
  qstl::probe::on_press(key(26'700'000), false);
  EXPECT_EQ(measure(32'000'000, 40'000'000),
            "qstl: probe: sim press->present 22.00 ms (press->read 14.00, read->present 8.00, tick picture; press "
            "estimated, pump interval 16.00 ms)\n");
}

TEST_F(LatencyProbe, ExactPressesRepeatsPeeksAndTheGiveUp) {
  turn_on();
  pump(10'000'000);
  pump(26'000'000);
  qstl::probe::on_press(key(30'000'000, true), false);  // a held key: nothing
  qstl::probe::on_press({PressEvent::kOther, false, 30'000'000}, false);
  qstl::probe::on_press(key(30'000'000), true);         // peeked first
  EXPECT_EQ(measure(31'000'000, 36'000'000),
            "qstl: probe: sim press->present 6.00 ms (press->read 1.00, read->present 5.00, tick picture)\n");
  qstl::probe::on_press(key(30'000'000), false);  // the same press delivered: not measured again
  EXPECT_EQ(measure(41'000'000, 46'000'000), "");

  // A press the pads never show: given up after 10 frames.
  qstl::probe::on_press(key(50'000'000), false);
  for (int i = 0; i < 10; ++i) qstl::probe::frame_end();
  EXPECT_EQ(measure(60'000'000, 70'000'000), "");
}

TEST_F(LatencyProbe, TheOnlineGiveUpWaitsSixteenFrames) {
  turn_on();
  harness_test::FakeSession session;
  qstl::session::install(&session);
  qstl::probe::on_press(key(50'000'000), false);
  for (int i = 0; i < 15; ++i) qstl::probe::frame_end();
  EXPECT_NE(measure(60'000'000, 70'000'000), "");
}

TEST_F(LatencyProbe, WaitsForTheFrameInFlightAndSummarisesEveryTen) {
  turn_on();
  g_in_flight = 1;
  g_early = true;
  qstl::probe::on_press(key(100'000'000), false);
  g_bits = 0x10000;
  g_now = 101'000'000;
  qstl::probe::frame_end();  // same pass: the picture is due at once
  qstl::probe::before_inbetween_present();
  g_now = 104'000'000;
  testing::internal::CaptureStderr();
  qstl::probe::presented(true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: probe: sim press->present 7.00 ms (press->read 1.00, read->present 6.00, in-between picture)\n");
  EXPECT_EQ(g_sleeps, 30);

  // A frame that never leaves is measured at the 50 ms limit.
  g_in_flight = 1;
  g_sleeps = 1000;
  g_bits = 0;
  qstl::probe::frame_end();
  qstl::probe::on_press(key(200'000'000), false);
  g_bits = 1;
  g_now = 201'000'000;
  qstl::probe::frame_end();
  qstl::probe::before_tick_present();
  g_now = 202'000'000;
  testing::internal::CaptureStderr();
  qstl::probe::presented(true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "qstl: probe: sim press->present 52.00 ms (press->read 1.00, read->present 51.00, same-pass tick picture)\n");
  g_in_flight = 0;
  g_early = false;

  std::string out;
  for (int i = 0; i < 8; ++i) {
    g_bits = 0;
    qstl::probe::frame_end();
    qstl::probe::on_press(key(300'000'000 + i * 100'000'000ull), false);
    out = measure(301'000'000 + i * 100'000'000ll, 310'000'000 + i * 100'000'000ll);
  }
  EXPECT_NE(out.find("qstl: probe: n=10 median 10.00 ms min 7.00 max 52.00 (estimated press times: 0, ended by an "
                     "in-between picture: 1, update-first: 1)\n"),
            std::string::npos)
      << out;
  testing::internal::CaptureStderr();
  qstl::probe::summary();  // nothing new since the last summary
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LatencyProbe, TheMarkerHoldsForTheHoldFrames) {
  for (const char* hold : {"3", "1", "0"}) {
    SCOPED_TRACE(hold);
    qstl::probe::reset_for_test();
    SetUp();
    env_.set("QSTL_PROBE_HOLD_FRAMES", hold);
    turn_on();
    qstl::probe::on_press(key(10'000'000), false);
    measure(11'000'000, 20'000'000);
    int shown = 0;
    for (int i = 0; i < 5; ++i) {
      g_markers = 0;
      qstl::probe::before_tick_present();
      shown += g_markers;
      qstl::probe::presented(true);
    }
    EXPECT_EQ(shown, std::string(hold) == "3" ? 2 : 0);
  }
}

TEST_F(LatencyProbe, PadBitsThresholds) {
  struct Case {
    std::int8_t sx, sy, cx, cy;
    std::uint32_t bits;
  };
  const Case cases[] = {{36, 0, 0, 0, 0x10000},   {35, 0, 0, 0, 0},         {-36, 0, 0, 0, 0x20000},
                        {0, 36, 0, 0, 0x40000},   {0, -36, 0, 0, 0x80000},  {0, 0, 30, 0, 0x100000},
                        {0, 0, 29, -29, 0},       {0, 0, -30, 0, 0x200000}, {0, 0, 0, 30, 0x400000},
                        {0, 0, 0, -30, 0x800000}, {-35, 0, 0, 0, 0},      {0, 35, 0, 0, 0},
                        {0, -35, 0, 0, 0},        {0, 0, -29, 29, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(qstl::probe::pad_bits(0x1234, c.sx, c.sy, c.cx, c.cy), 0x1234u | c.bits)
        << int(c.sx) << " " << int(c.sy) << " " << int(c.cx) << " " << int(c.cy);
  }
}

}  // namespace
