// The streamed-movie player against a fake disc file, a fake retrace
// driver and a fake mixer: refusals and the work area, pacing, frame
// skipping, the end of a movie with and without sound, volume, errors in
// flight, looping, start frames and the in-memory mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Quarto/Q2D/Q2DTestVX.h"
#include "sysVTU/VMF/VMFPlayerFixture.h"
#include "qstl/audio/output.h"
#include "sysVTU/VMFPlayer.h"

namespace {

using test_support::Bytes;
using vmf_test::PlayerTest;

std::uint32_t r32(std::uint32_t n) { return (n + 31) & ~31u; }

class Player : public PlayerTest {
 protected:
  // The frame number drawn after each of `retraces` retraces, releasing
  // the shown pictures every frame as the game does.
  std::vector<int> play(q2d_test::DecodedVX& vx, int retraces, bool mixEveryRetrace = false) {
    std::vector<int> shown;
    const auto mode = vmf_test::frameBuffer();
    for (int i = 0; i < retraces; ++i) {
      retrace();
      if (mixEveryRetrace) mix();
      int frame = -1;
      EXPECT_TRUE(vx.run([&] {
        frame = VMFPlayerDrawFrame(&mode, 0, 0, 32, 16);
        VMFPlayerReleaseShownFrames();
      }));
      shown.push_back(frame);
    }
    return shown;
  }
};

TEST_F(Player, WorkSizeOpenCloseAndPrepareRefusals) {
  test_support::VmfLayout layout;
  auto spec = vmf_test::movie(4, 600);
  ASSERT_TRUE(open(spec, false, &layout));
  std::uint32_t largest = 0;
  for (std::uint32_t s : layout.frameSizes) largest = std::max(largest, s);
  // 10 read buffers, 3 texture sets of Y, U and V, 3 audio buffers of the
  // largest block (4 bytes a stereo frame), 4096 for the decoder.
  const std::uint32_t pictures = 3 * (r32(32 * 16) + 2 * r32(32 * 16 / 4));
  EXPECT_EQ(VMFPlayerGetWorkSize(), 10 * r32(largest) + pictures + 3 * r32(600 * 4) + 4096);
  vmf::AudioInfo audio;
  ASSERT_EQ(VMFPlayerGetAudioInfo(&audio), 1);
  EXPECT_EQ(audio.words[1], 0x22u);
  EXPECT_EQ(audio.trackCount, 1u);

  // A second file while one is open.
  EXPECT_EQ(VMFPlayerOpen("/vmf/test.vmf", 0), 0);
  // Prepare refusals: a track past the track count, a start frame without
  // being below the frame count.
  EXPECT_EQ(VMFPlayerPrepare(0, 0, 1), 0);
  EXPECT_EQ(VMFPlayerPrepare(4, 0, 0), 0);
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  EXPECT_EQ(VMFPlayerGetState(), kVMFPrepared);
  EXPECT_EQ(VMFPlayerPrepare(0, 0, 0), 0) << "only a stopped movie is prepared";
  EXPECT_EQ(VMFPlayerClose(), 0) << "close refused while prepared";
  ASSERT_EQ(VMFPlayerPlay(), 1);
  EXPECT_EQ(VMFPlayerClose(), 0) << "close refused while playing";
  EXPECT_EQ(VMFPlayerSetWorkArea(work_.data()), 0);
  VMFPlayerStop();
  EXPECT_EQ(VMFPlayerGetState(), kVMFStopped);
  EXPECT_EQ(VMFPlayerClose(), 1);
  EXPECT_EQ(VMFPlayerGetWorkSize(), 0u);

  // A movie without sound has no audio buffers; in-memory mode one block
  // of the movie data instead of the read buffers.
  test_support::VmfLayout silent;
  ASSERT_TRUE(open(vmf_test::movie(3), true, &silent));
  const std::uint32_t data = silent.frameSizes[0] + silent.frameSizes[1] + silent.frameSizes[2];
  EXPECT_EQ(VMFPlayerGetWorkSize(), r32(data) + pictures + 4096);
  EXPECT_EQ(VMFPlayerSetVolume(64, 0), 0) << "no sound to set the volume of";
}

TEST_F(Player, RefusesMalformedFilesAtOpenAndOddSizesAtPrepare) {
  struct Case {
    const char* why;
    std::size_t at;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"version 0x00011001", 4, 0x00011001},
      {"component count above 16", 48, 17},
      {"a kind other than 0 and 1", 52, 0x02000000},
      {"a picture wider than 4096", 72, 5000},
  };
  const Bytes good = test_support::write_vmf(vmf_test::movie(2));
  for (const Case& c : cases) {
    Bytes file = good;
    test_support::put_big32(file, c.at, c.value);
    disc_.files["/vmf/bad.vmf"] = file;
    const int cancels = disc_.cancels;
    EXPECT_EQ(VMFPlayerOpen("/vmf/bad.vmf", 0), 0) << c.why;
    EXPECT_EQ(disc_.cancels, cancels + 1) << c.why << ": the file is closed again";
  }
  EXPECT_EQ(VMFPlayerOpen("/vmf/none.vmf", 0), 0);

  // 40 x 16 pictures fit the tiled planes only with whole tiles: refused.
  auto odd = vmf_test::movie(2);
  odd.width = 40;
  ASSERT_TRUE(open(odd));
  EXPECT_EQ(VMFPlayerPrepare(0, 0, 0), 0);
  EXPECT_EQ(VMFPlayerGetState(), kVMFStopped);
}

TEST_F(Player, ThirtyFramesASecondShowANewPictureEverySecondRetrace) {
  q2d_test::DecodedVX vx;
  ASSERT_TRUE(open(vmf_test::movie(5)));
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  const auto mode = vmf_test::frameBuffer();
  EXPECT_EQ(VMFPlayerDrawFrame(&mode, 0, 0, 32, 16), -1) << "nothing shown before play";
  ASSERT_EQ(VMFPlayerPlay(), 1);
  // pace = trunc(30.0 x 100) x n / 5994 changes at n = 2, 4, 6, 8, ...
  const std::vector<int> shown = play(vx, 11);
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}));
  EXPECT_EQ(VMFPlayerGetState(), kVMFPlayed) << "the last picture shown and no further one";
}

TEST_F(Player, AFieldOneMovieStartsOnARetraceOfItsFieldAndKeepsToIt) {
  q2d_test::DecodedVX vx;
  auto spec = vmf_test::movie(3);
  spec.videoKind = 2;
  ASSERT_TRUE(open(spec));
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  const std::uint32_t before = qstl::os::get_retrace_count();
  const std::vector<int> shown = play(vx, 6);
  // Field 1 follows the odd retraces.
  const bool firstIsOdd = ((before + 1) & 1) == 1;
  const std::vector<int> odd = {0, 0, 1, 1, 2, 2};
  const std::vector<int> even = {-1, 0, 0, 1, 1, 2};
  EXPECT_EQ(shown, firstIsOdd ? odd : even);
}

TEST_F(Player, SoundPacesThePicturesAndTheEndWaitsForTheLastBuffer) {
  q2d_test::DecodedVX vx;
  // 3 frames of 700 stereo frames each: a mix block of 560 leaves every
  // buffer partly unmixed.
  ASSERT_TRUE(open(vmf_test::movie(3, 700)));
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  EXPECT_TRUE(mix().empty()) << "no sound before the retrace handler starts playback";
  std::vector<int> shown = play(vx, 2);
  EXPECT_EQ(shown, (std::vector<int>{0, 0}));
  // The buffers mixed: 1000 for frame 0's level, then frame 1's, at full
  // volume (32768 / 32768) and the identity level curve.
  std::vector<std::int16_t> out = mix();
  ASSERT_EQ(out.size(), 1120u);
  EXPECT_EQ(out[1], 1000);
  EXPECT_EQ(out[0], -1000);
  out = mix();
  EXPECT_EQ(out[2 * 139 + 1], 1000) << "frame 0's buffer ends after 700 frames";
  EXPECT_EQ(out[2 * 140 + 1], 1001);
  // Pictures are held to at most one ahead of the sound buffers begun.
  shown = play(vx, 8);
  for (int f : shown) EXPECT_LE(f, 2);
  mix();  // 1680 frames: the third buffer (1400..2100) is begun
  play(vx, 2);
  EXPECT_EQ(VMFPlayerGetState(), kVMFPlaying) << "the last buffer is still being mixed";
  mix();  // finishes it
  play(vx, 1);
  EXPECT_EQ(VMFPlayerGetState(), kVMFPlayed);
  EXPECT_TRUE(mix().empty());
}

TEST_F(Player, FallingBehindSkipsFramesButDecodesTheLastOne) {
  q2d_test::DecodedVX vx;
  // 1120 stereo frames a picture: two mix blocks, as many as retraces at
  // 30 pictures a second.
  ASSERT_TRUE(open(vmf_test::movie(12, 1120)));
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  const auto mode = vmf_test::frameBuffer();
  std::vector<int> seen;
  for (int i = 0; i < 40 && VMFPlayerGetState() == kVMFPlaying; ++i) {
    retrace();
    mix();
    int frame = -1;
    ASSERT_TRUE(vx.run([&] {
      frame = VMFPlayerDrawFrame(&mode, 0, 0, 32, 16);
      // For 16 retraces the video thread gets its pictures back only every
      // eighth frame and falls behind the sound; then every frame.
      if (i >= 16 || i % 8 == 7) VMFPlayerReleaseShownFrames();
    }));
    if (seen.empty() || seen.back() != frame) seen.push_back(frame);
  }
  EXPECT_EQ(VMFPlayerGetState(), kVMFPlayed);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 11) << "the last frame is always decoded";
  EXPECT_LT(seen.size(), 12u) << "some frames were skipped undecoded";
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}

TEST_F(Player, VolumeTableAndRamps) {
  ASSERT_TRUE(open(vmf_test::movie(2, 20000)));
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  retrace();
  retrace();
  // Frame 0's level is 1000: out = (1000 x table[v]) >> 15.
  struct Step {
    float volume;
    std::int32_t table;
  };
  const Step steps[] = {{0, 0}, {1, 2}, {2, 8}, {3, 18}, {100.9f, 20316}, {126, 32254}, {127, 32768}, {500, 32768}};
  for (const Step& s : steps) {
    ASSERT_EQ(VMFPlayerSetVolume(s.volume, 0), 1);
    const auto out = mix();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[1], (1000 * s.table) >> 15) << s.volume;
    EXPECT_EQ(out[0], (-1000 * s.table) >> 15) << s.volume;
  }
  // 100 ms at 32 kHz: 3200 samples from 127 down to 0.
  ASSERT_EQ(VMFPlayerSetVolume(0, 100), 1);
  std::vector<std::int16_t> left;
  const auto pull = [&](int blocks) {
    left.clear();
    for (int block = 0; block < blocks; ++block) {
      const auto out = mix();
      ASSERT_EQ(out.size(), 1120u);
      for (std::size_t i = 1; i < out.size(); i += 2) left.push_back(out[i]);
    }
  };
  // After k samples the volume is 127 - 127 k / 3200: table[126] at the
  // first, table[63] at the 1600th, table[7] (99) at the 3001st.
  pull(6);
  EXPECT_EQ(left[0], (1000 * 32254) >> 15);
  EXPECT_EQ(left[1599], (1000 * 8063) >> 15);
  EXPECT_EQ(left[3000], (1000 * 99) >> 15);
  EXPECT_EQ(left[3199], 0);
  EXPECT_EQ(left[3300], 0);
  // At 48 kHz the same 100 ms take 4800 samples.
  qstl::audio::ai_set_dsp_sample_rate(1);
  ASSERT_EQ(VMFPlayerSetVolume(127, 100), 1);
  pull(9);
  EXPECT_EQ(left[2399], (1000 * 8063) >> 15);
  EXPECT_LT(left[4700], 1000);
  EXPECT_EQ(left[4800], 1000);
}

TEST_F(Player, ShortReadsAndBadFramesEndInTheErrorState) {
  q2d_test::DecodedVX vx;
  test_support::VmfLayout layout;
  // -1, a cancelled read (-6) and a read one byte short, each at frame 3.
  for (std::int32_t result : {-1, -6, -2}) {
    ASSERT_TRUE(open(vmf_test::movie(6), false, &layout)) << result;
    disc_.failAt = layout.movieDataOffset + layout.frameOffsets[2];
    disc_.failResult = result;
    ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
    ASSERT_EQ(VMFPlayerPlay(), 1);
    play(vx, 12);
    EXPECT_EQ(VMFPlayerGetState(), kVMFError) << result;
    VMFPlayerStop();
    EXPECT_EQ(VMFPlayerGetState(), kVMFStopped);
    disc_.failAt = -1;
    // Stop cleared the error: the movie prepares and plays again.
    ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1) << result;
    ASSERT_EQ(VMFPlayerPlay(), 1);
    play(vx, 3);
    EXPECT_EQ(VMFPlayerGetState(), kVMFPlaying) << result;
    VMFPlayerStop();
    ASSERT_EQ(VMFPlayerClose(), 1);
  }
  // A failed first read fails prepare.
  ASSERT_TRUE(open(vmf_test::movie(3), false, &layout));
  disc_.failAt = layout.movieDataOffset;
  disc_.failResult = -6;
  EXPECT_EQ(VMFPlayerPrepare(0, 0, 0), 0);
  EXPECT_EQ(VMFPlayerGetState(), kVMFStopped);
  disc_.failAt = -1;
  EXPECT_EQ(VMFPlayerPrepare(0, 0, 0), 1) << "the threads of the failed prepare are gone";
  VMFPlayerStop();
  ASSERT_EQ(VMFPlayerClose(), 1);

  // A frame whose next-frame size exceeds the buffer size.
  Bytes file = test_support::write_vmf(vmf_test::movie(4), &layout);
  test_support::put_big32(file, layout.movieDataOffset + layout.frameOffsets[0], 0x7FFFFFFF);
  disc_.files["/vmf/test.vmf"] = file;
  ASSERT_EQ(VMFPlayerOpen("/vmf/test.vmf", 0), 1);
  work_.assign(VMFPlayerGetWorkSize() + 32, 0);
  ASSERT_EQ(VMFPlayerSetWorkArea(reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(work_.data()) + 31) & ~std::uintptr_t{31})), 1);
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  play(vx, 6);
  EXPECT_EQ(VMFPlayerGetState(), kVMFError);
}

TEST_F(Player, LoopsStartFramesAndTheInMemoryMode) {
  q2d_test::DecodedVX vx;
  // A looped movie continues with frame 0 after its last frame.
  ASSERT_TRUE(open(vmf_test::movie(3)));
  ASSERT_EQ(VMFPlayerPrepare(0, 1, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  EXPECT_EQ(play(vx, 10), (std::vector<int>{0, 0, 1, 1, 2, 2, 0, 0, 1, 1}));
  EXPECT_EQ(VMFPlayerGetState(), kVMFPlaying);
  VMFPlayerStop();
  ASSERT_EQ(VMFPlayerClose(), 1);

  // Start at frame 2 through the frame offset table: the frame numbers
  // count the start frame.
  ASSERT_TRUE(open(vmf_test::movie(5)));
  ASSERT_EQ(VMFPlayerPrepare(2, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  EXPECT_EQ(play(vx, 8), (std::vector<int>{2, 2, 3, 3, 4, 4, 4, 4}));
  EXPECT_EQ(VMFPlayerGetState(), kVMFPlayed);
  VMFPlayerStop();
  ASSERT_EQ(VMFPlayerClose(), 1);

  // Without a frame offset table only frame 0 can start; it plays normally.
  auto plain = vmf_test::movie(3);
  plain.frameTable = false;
  ASSERT_TRUE(open(plain));
  EXPECT_EQ(VMFPlayerPrepare(1, 0, 0), 0);
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  EXPECT_EQ(play(vx, 6), (std::vector<int>{0, 0, 1, 1, 2, 2}));
  VMFPlayerStop();
  ASSERT_EQ(VMFPlayerClose(), 1);

  // In memory, with sound: all frame data read at once, the pictures in
  // order and the end after the last buffer.
  ASSERT_TRUE(open(vmf_test::movie(4, 1120), true));
  const int readsBefore = disc_.reads;
  ASSERT_EQ(VMFPlayerPrepare(0, 0, 0), 1);
  EXPECT_EQ(disc_.reads, readsBefore + 1);
  ASSERT_EQ(VMFPlayerPlay(), 1);
  std::vector<int> seen;
  for (int i = 0; i < 30 && VMFPlayerGetState() == kVMFPlaying; ++i)
    for (int f : play(vx, 1, true))
      if (seen.empty() || seen.back() != f) seen.push_back(f);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(VMFPlayerGetState(), kVMFPlayed);
}

}  // namespace
