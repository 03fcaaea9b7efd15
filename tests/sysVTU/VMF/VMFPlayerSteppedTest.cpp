// The movie player driven by the ticks, as in a headless run: every tick
// hands it its retraces, so the pictures, the sound and the end follow the
// ticks alone, whatever the host's retraces, audio output and disc do in
// between; a stepped retrace waits for a late decoder and is woken when the
// decoding stops on an error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Quarto/Q2D/Q2DTestVX.h"
#include "qstl/audio/output.h"
#include "qstl/runtime/frame.h"
#include "sysVTU/VMF/VMFPlayerFixture.h"
#include "sysVTU/VMFPlayer.h"
#include "sysVTU/VMFPlayerState.h"

namespace {

using vmf_test::PlayerTest;

// What a tick leaves behind: the picture drawn, the state and the sound
// buffers begun.
struct TickState {
  int frame;
  int state;
  std::uint32_t begunAudio;
  bool operator==(const TickState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TickState& t) {
  return out << "{" << t.frame << ", " << t.state << ", " << t.begunAudio << "}";
}

enum class Host { quiet, busy, slowDisc };

std::uint32_t gLastStepped = 0;

class Stepped : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    qstl::frame::force_tick_retraces_for_test(true);
    // Chained to by the player's hook: the stepped count seen last.
    previous_ = qstl::frame::set_tick_retrace_hook([](std::uint32_t count) { gLastStepped = count; });
  }
  void TearDown() override {
    PlayerTest::TearDown();
    qstl::frame::set_tick_retrace_hook(previous_);
    qstl::frame::force_tick_retraces_for_test(false);
  }

  // Steps single retraces until the next one is odd, so every run starts
  // on the same field.
  static void alignToEvenCount() {
    qstl::frame::step_tick_retraces(1);
    if (gLastStepped % 2 != 0) qstl::frame::step_tick_retraces(1);
  }

  // One tick of `retraces` retraces, then the game's drawing; a busy host
  // first delivers three of its own retraces and pulls two output blocks,
  // which must change nothing.
  TickState tick(q2d_test::DecodedVX& vx, Host host, int retraces = 2) {
    if (host == Host::busy) {
      for (int i = 0; i < 3; ++i) retrace();
      EXPECT_TRUE(mix().empty()) << "the host's output gets nothing from a stepped movie";
      EXPECT_TRUE(mix().empty());
    }
    qstl::frame::step_tick_retraces(retraces);
    const auto mode = vmf_test::frameBuffer();
    int frame = -1;
    EXPECT_TRUE(vx.run([&] {
      frame = VMFPlayerDrawFrame(&mode, 0, 0, 32, 16);
      VMFPlayerReleaseShownFrames();
    }));
    return {frame, VMFPlayerGetState(), vmf_player::player().begunAudio};
  }

  // Ticks until the movie is no longer playing (at most `limit`).
  std::vector<TickState> playOut(q2d_test::DecodedVX& vx, Host host, int limit = 60) {
    std::vector<TickState> ticks;
    while (static_cast<int>(ticks.size()) < limit) {
      ticks.push_back(tick(vx, host));
      if (ticks.back().state != kVMFPlaying) break;
    }
    return ticks;
  }

  qstl::frame::TickRetraceHook previous_ = nullptr;
};

// Every movie kind plays the same per tick on a quiet host, a busy one and
// behind a disc that is slow to read the sixth frame (the pictures then
// wait for the decoder instead of being held back).
TEST_F(Stepped, TheTicksAloneTimeTheMovie) {
  q2d_test::DecodedVX vx;
  struct Movie {
    const char* name;
    test_support::VmfMovieSpec spec;
    bool inMemory;
  };
  auto field = vmf_test::movie(6);
  field.videoKind = 2;
  const Movie movies[] = {
      {"silent", vmf_test::movie(12), false},
      {"sound", vmf_test::movie(12, 1067), false},
      {"sound in memory", vmf_test::movie(12, 1067), true},
      {"field 1", field, false},
  };
  for (const Movie& m : movies) {
    std::vector<TickState> quiet;
    for (Host host : {Host::quiet, Host::busy, Host::slowDisc}) {
      SCOPED_TRACE(std::string(m.name) + " host " + std::to_string(static_cast<int>(host)));
      test_support::VmfLayout layout;
      ASSERT_TRUE(open(m.spec, m.inMemory, &layout));
      if (host == Host::slowDisc) {
        disc_.slowAt = layout.movieDataOffset + layout.frameOffsets[5];
        disc_.slowMs = 60;
      }
      alignToEvenCount();
      ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
      ASSERT_EQ(VMFPlayerPlay(), 1);
      const std::vector<TickState> ticks = playOut(vx, host);
      disc_.slowAt = -1;
      ASSERT_FALSE(ticks.empty());
      EXPECT_EQ(ticks.back().state, kVMFPlayed);
      if (host == Host::quiet) {
        quiet = ticks;
        // Every picture shown in order.
        int next = 0;
        for (const TickState& t : ticks)
          if (t.frame == next) ++next;
        EXPECT_EQ(next, static_cast<int>(m.spec.pictures.size()));
      } else {
        EXPECT_EQ(ticks, quiet);
      }
      VMFPlayerStop();
      ASSERT_EQ(VMFPlayerClose(), 1);
      if (m.spec.audio.empty()) continue;
      // A movie with sound is played after a shutdown, as the game does.
      VMFPlayerShutdown();
      ASSERT_EQ(VMFPlayerInit(), 1);
    }
  }
}

// The silent movie's timing, tick by tick: a new picture every tick (two
// retraces at 30 pictures a second), and the end on the tick after the
// last one. The field 1 movie starts on the first odd stepped retrace.
TEST_F(Stepped, PicturesFollowTheSteppedRetraces) {
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(open(vmf_test::movie(4)));
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  std::vector<int> frames;
  for (const TickState& t : playOut(vx, Host::quiet)) frames.push_back(t.frame);
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 3}));
  EXPECT_EQ(VMFPlayerGetState(), kVMFPlayed);
  VMFPlayerStop();
  ASSERT_EQ(VMFPlayerClose(), 1);

  auto field = vmf_test::movie(2);
  field.videoKind = 2;
  for (int offset : {0, 1}) {
    SCOPED_TRACE(offset);
    ASSERT_TRUE(open(field));
    alignToEvenCount();
    qstl::frame::step_tick_retraces(offset);
    ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
    ASSERT_EQ(VMFPlayerPlay(), 1);
    std::vector<int> shown;
    for (int i = 0; i < 3; ++i) shown.push_back(tick(vx, Host::quiet, 1).frame);
    // An odd count next: it starts at once; an even one: a retrace later.
    EXPECT_EQ(shown, offset == 0 ? (std::vector<int>{0, 0, 1}) : (std::vector<int>{-1, 0, 0}));
    VMFPlayerStop();
    ASSERT_EQ(VMFPlayerClose(), 1);
  }
}

// Each stepped retrace mixes rate x 1001 / 60000 stereo frames, the rest
// carried: 533 at first at 32 kHz (800 at 48 kHz), 8008 (12012) after 15.
// A movie whose sound ends on that mark is over one retrace earlier than
// one a frame longer. Mixing starts on the second retrace; the end shows on
// the retrace after the last buffer is used up.
TEST_F(Stepped, EachRetraceMixesItsShareOfTheOutputRate) {
  struct Case {
    int rateCode;
    std::vector<std::uint32_t> blocks;  // stereo frames of each movie frame
    int endRetrace;
  };
  const std::vector<std::uint32_t> eight1001(8, 1001), twelve1001(12, 1001);
  std::vector<std::uint32_t> over8008 = eight1001, over12012 = twelve1001;
  over8008.back() += 1;
  over12012.back() += 1;
  const Case cases[] = {
      {0, {533}, 3},     {0, {534}, 4},          {0, eight1001, 17},   {0, over8008, 18},
      {1, {800}, 3},     {1, {801}, 4},          {1, twelve1001, 17},  {1, over12012, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rate " + std::to_string(c.rateCode) + ", " + std::to_string(c.blocks.size()) + " frames, last " +
                 std::to_string(c.blocks.back()));
    qstl::audio::ai_set_dsp_sample_rate(c.rateCode);
    test_support::VmfMovieSpec spec = vmf_test::movie(static_cast<int>(c.blocks.size()));
    for (std::size_t i = 0; i < c.blocks.size(); ++i)
      spec.audio.push_back({test_support::steady_audio_block(c.blocks[i], static_cast<std::int16_t>(1000 + i))});
    ASSERT_TRUE(open(spec));
    ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
    ASSERT_EQ(VMFPlayerPlay(), 1);
    int ended = 0;
    for (int r = 1; r <= 30 && ended == 0; ++r) {
      qstl::frame::step_tick_retraces(1);
      if (VMFPlayerGetState() == kVMFPlayed) ended = r;
    }
    EXPECT_EQ(ended, c.endRetrace);
    VMFPlayerStop();
    ASSERT_EQ(VMFPlayerClose(), 1);
    VMFPlayerShutdown();
    ASSERT_EQ(VMFPlayerInit(), 1);
  }
}

// A movie whose data is cut off in its fourth frame, read slowly so the
// stepped retrace is waiting for that picture when the read fails: the
// failure wakes it and the movie ends in the error state.
TEST_F(Stepped, ACutMovieEndsInTheErrorStateInsteadOfWaiting) {
  q2d_test::DecodedVX vx;
  for (std::uint32_t samples : {0u, 1067u}) {
    SCOPED_TRACE(samples);
    test_support::VmfLayout layout;
    ASSERT_TRUE(open(vmf_test::movie(8, samples), false, &layout));
    const std::uint32_t cut = layout.movieDataOffset + layout.frameOffsets[3];
    disc_.files["/vmf/test.vmf"].resize(cut + 8);
    disc_.slowAt = cut;
    disc_.slowMs = 60;
    ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
    ASSERT_EQ(VMFPlayerPlay(), 1);
    const std::vector<TickState> ticks = playOut(vx, Host::quiet, 20);
    disc_.slowAt = -1;
    EXPECT_EQ(ticks.back().state, kVMFError);
    EXPECT_LT(ticks.size(), 8u);
    VMFPlayerStop();
    ASSERT_EQ(VMFPlayerClose(), 1);
    VMFPlayerShutdown();
    ASSERT_EQ(VMFPlayerInit(), 1);
  }
}

}  // namespace
