// The movie file readers: the header, the component table and its records,
// the layout checks, frames and audio blocks, each refusal with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/vmf_writer.h"
#include "sysVTU/VMFFormat.h"

namespace {

using test_support::Bytes;

// The readers under test only use the sizes of the pictures and the layout around them, so the
// pictures are filler bytes, not JPEG data. The two frames get different sizes, 40 and 72, so that
// taking one frame for the other shows.
test_support::VmfMovieSpec twoFrameMovie(bool audio) {
  test_support::VmfMovieSpec spec;
  spec.width = 48;
  spec.height = 32;
  spec.videoKind = 2;
  spec.frameRate = 29.97f;
  spec.pictures = {Bytes(40, 0x11), Bytes(72, 0x22)};
  if (audio) {
    // The outer index of the audio list is the frame, the inner one the track. Frame 0 has 20
    // samples a track and frame 1 has 28, which is where the expected largest block of 28 comes
    // from.
    spec.trackCount = 2;
    spec.audio = {{test_support::steady_audio_block(20, 9), test_support::steady_audio_block(20, 8)},
                  {test_support::steady_audio_block(28, 7), test_support::steady_audio_block(28, 6)}};
  }
  return spec;
}

// The writer reports where it put things in the layout, and the readers must find the same places.
// The checks follow the reading order: header, component table, records, layout, then a frame.
TEST(VMFFormat, ReadsHeaderTableAndRecordsOfAWrittenMovie) {
  test_support::VmfLayout layout;
  auto spec = twoFrameMovie(true);
  spec.audioFirst = true;
  const Bytes file = test_support::write_vmf(spec, &layout);
  vmf::Header h;
  ASSERT_EQ(vmf::readHeader(file.data(), &h), nullptr);
  EXPECT_EQ(h.frameCount, 2u);
  EXPECT_FLOAT_EQ(h.frameRate, 29.97f);
  EXPECT_EQ(h.maxAudioSamples, 28u);
  EXPECT_EQ(h.firstFrameSize, layout.frameSizes[0]);
  EXPECT_EQ(h.movieDataSize, layout.frameSizes[0] + layout.frameSizes[1]);
  EXPECT_EQ(h.componentTableOffset, 48u);
  EXPECT_EQ(h.frameTableOffset, layout.frameTableOffset);
  EXPECT_EQ(h.movieDataOffset, layout.movieDataOffset);

  vmf::Components c;
  // The table takes 20 bytes: a 4-byte count and 16 kind bytes, present whatever the count. From
  // 48 the records therefore start at 68, and behind the 16-byte audio record the video record
  // starts at 84.
  ASSERT_EQ(vmf::readComponentTable(file.data() + 48, &c), nullptr);
  ASSERT_EQ(c.count, 2u);
  EXPECT_EQ(c.kinds[0], vmf::kKindAudio);
  EXPECT_EQ(c.kinds[1], vmf::kKindVideo);
  // The 16-byte audio record, then the 12-byte video record.
  const vmf::AudioInfo a = vmf::readAudioRecord(file.data() + 68);
  EXPECT_EQ(a.words[0], 0x11u);
  EXPECT_EQ(a.words[2], 0x33u);
  EXPECT_EQ(a.trackCount, 2u);
  const vmf::VideoInfo v = vmf::readVideoRecord(file.data() + 84);
  EXPECT_EQ(v.width, 48u);
  EXPECT_EQ(v.height, 32u);
  EXPECT_EQ(v.kind, 2u);
  EXPECT_EQ(vmf::checkLayout(h, c, v, true, a, static_cast<std::uint32_t>(file.size())), nullptr);

  // Frame 1: its next size leads back to frame 0; the audio payload comes
  // first, its size one track's block.
  vmf::FrameParts parts;
  // Entry 0 of the frame offsets locates frame 1, counted from the start of the movie data. Frame
  // 0 needs no entry because it lies at that start.
  const std::uint8_t* frame1 = file.data() + h.movieDataOffset + layout.frameOffsets[0];
  ASSERT_EQ(vmf::parseFrame(frame1, layout.frameSizes[1], c, h.bufferSize, &parts), nullptr);
  EXPECT_EQ(parts.nextFrameSize, layout.frameSizes[0]);
  // Two words come before the component sizes, and each component adds one: 8 + 2 x 4 = 16.
  EXPECT_EQ(parts.offsets[0], 16u);
  EXPECT_EQ(parts.sizes[0], spec.audio[1][0].size());
  // The video is expected right behind a single audio block, although the movie has two tracks.
  EXPECT_EQ(parts.offsets[1], 16u + parts.sizes[0]);
  EXPECT_EQ(parts.sizes[1], 72u);
  EXPECT_EQ(vmf::checkAudioBlock(frame1 + parts.offsets[0], parts.sizes[0], h.maxAudioSamples), nullptr);
}

// One patched header word: a big-endian value written at a byte offset of the file, and the exact
// refusal it must give. The first member only labels a failure.
struct HeaderCase {
  const char* why;
  std::size_t at;
  std::uint32_t value;
  const char* problem;
};

TEST(VMFFormat, RefusesBadHeaders) {
  // A NaN compares false with every bound, so a check that only looks for rates too low or too
  // high would accept it. The other rates are float bit patterns too: 0xBF800000 is -1 and
  // 0x447A2000 is 1000.5.
  const std::uint32_t nan = 0x7FC00000;
  const HeaderCase cases[] = {
      {"magic", 0, 0x564D4601, "not a VMF file (magic differs)"},
      {"a later version", 4, 0x00011001, "VMF version is not 0x00011000"},
      {"no buffer", 8, 0, "buffer size is outside 1..16 MiB"},
      {"a huge buffer", 8, (16u << 20) + 1, "buffer size is outside 1..16 MiB"},
      {"a huge audio block", 12, (1u << 20) + 1, "largest audio block exceeds 1048576 samples"},
      {"rate NaN", 16, nan, "frame rate is outside (0, 1000]"},
      {"rate 0", 16, 0, "frame rate is outside (0, 1000]"},
      {"rate -1", 16, 0xBF800000, "frame rate is outside (0, 1000]"},
      {"rate 1000.5", 16, 0x447A2000, "frame rate is outside (0, 1000]"},
      {"no frames", 20, 0, "frame count is 0"},
      {"first frame past the buffer", 24, 0x10000, "first frame size exceeds the buffer size"},
  };
  const Bytes good = test_support::write_vmf(twoFrameMovie(false));
  for (const HeaderCase& c : cases) {
    // Each case patches a fresh copy, so one field alone is wrong and the reason can't come from
    // an earlier case.
    Bytes file = good;
    test_support::put_big32(file, c.at, c.value);
    vmf::Header h;
    const char* problem = vmf::readHeader(file.data(), &h);
    // Null means the header was accepted. That ends the whole test, while a wrong reason is
    // reported and the remaining cases still run.
    ASSERT_NE(problem, nullptr) << c.why;
    EXPECT_STREQ(problem, c.problem) << c.why;
  }
}

TEST(VMFFormat, RefusesBadComponentTablesAndLayouts) {
  const Bytes good = test_support::write_vmf(twoFrameMovie(false));
  vmf::Components c;
  // Count 17 would walk records past the 16 kind bytes.
  for (std::uint32_t count : {0u, 17u, 0x80000001u}) {
    Bytes file = good;
    // 0x80000001 is negative as a signed number, so a signed comparison with 16 would let it
    // through.
    test_support::put_big32(file, 48, count);
    EXPECT_STREQ(vmf::readComponentTable(file.data() + 48, &c), "component count is outside 1..16") << count;
  }
  Bytes kinds = good;
  // The count must be 2 for the bad kind to matter: byte 53 is 48 + 4 + 1, the second kind.
  test_support::put_big32(kinds, 48, 2);
  kinds[53] = 2;
  EXPECT_STREQ(vmf::readComponentTable(kinds.data() + 48, &c), "component kind is neither 0 (video) nor 1 (audio)");

  vmf::Header h;
  ASSERT_EQ(vmf::readHeader(good.data(), &h), nullptr);
  // The refused reads above used the same variable, so it is filled again from the good file
  // before the layout checks depend on it.
  ASSERT_EQ(vmf::readComponentTable(good.data() + 48, &c), nullptr);
  const vmf::VideoInfo video{48, 32, 0};
  const vmf::AudioInfo audio{{0, 0, 0}, 1};
  const auto length = static_cast<std::uint32_t>(good.size());
  EXPECT_EQ(vmf::checkLayout(h, c, video, false, audio, length), nullptr);
  vmf::Components twoVideos = c;
  // Raising the count brings the second kind into play. The case relies on that kind being 0,
  // video; an audio kind there would leave exactly one video.
  twoVideos.count = 2;
  EXPECT_STREQ(vmf::checkLayout(h, twoVideos, video, false, audio, length),
               "a movie needs exactly one video component");
  EXPECT_STREQ(vmf::checkLayout(h, c, {0, 32, 0}, false, audio, length), "picture size is outside 1..4096 on a side");
  EXPECT_STREQ(vmf::checkLayout(h, c, {48, 4097, 0}, false, audio, length),
               "picture size is outside 1..4096 on a side");
  EXPECT_STREQ(vmf::checkLayout(h, c, {48, 0, 0}, false, audio, length), "picture size is outside 1..4096 on a side");
  EXPECT_STREQ(vmf::checkLayout(h, c, {4097, 32, 0}, false, audio, length),
               "picture size is outside 1..4096 on a side");
  // The limit itself is allowed on both sides.
  EXPECT_EQ(vmf::checkLayout(h, c, {4096, 4096, 0}, false, audio, length), nullptr);
  // The flag alone asks for the audio checks here; the component table still lists no audio.
  EXPECT_STREQ(vmf::checkLayout(h, c, video, true, {{0, 0, 0}, 0}, length), "audio component has no tracks");
  vmf::Header silent = h;
  silent.maxAudioSamples = 0;
  EXPECT_STREQ(vmf::checkLayout(silent, c, video, true, audio, length), "largest audio block is 0 samples");
  vmf::Header tiny = h;
  tiny.firstFrameSize = 11;  // one short of the size words of one component
  EXPECT_STREQ(vmf::checkLayout(tiny, c, video, false, audio, length), "first frame is smaller than its size words");
  // 8 + 1 x 4 = 12 bytes is the smallest frame with one component.
  tiny.firstFrameSize = 12;
  EXPECT_EQ(vmf::checkLayout(tiny, c, video, false, audio, length), nullptr);
  // With 10 bytes of movie data left, both the first frame and the whole movie data run past the
  // end. The first frame must be the one reported.
  EXPECT_STREQ(vmf::checkLayout(h, c, video, false, audio, h.movieDataOffset + 10),
               "first frame lies past the end of the file");
  vmf::Header shortData = h;
  // The movie data doesn't start at 0, so a size equal to the file length ends past the file,
  // while the first frame still fits.
  shortData.movieDataSize = length;
  EXPECT_STREQ(vmf::checkLayout(shortData, c, video, false, audio, length), "movie data lies past the end of the file");
  vmf::Header table = h;
  // This leaves four bytes for the table of a two-frame movie.
  table.frameTableOffset = length - 4;
  EXPECT_STREQ(vmf::checkLayout(table, c, video, false, audio, length),
               "frame offset table lies past the end of the file");
}

TEST(VMFFormat, RefusesFramesAndAudioBlocksThatDoNotFit) {
  vmf::Components c{2, {0, 1}};
  // Size words, then payloads of 30 and 20 bytes: 66 in all. The next frame size of 40 lies within
  // 16..100, so each refusal below comes from the one value changed for it.
  Bytes frame(16 + 30 + 20, 0);
  test_support::put_big32(frame, 0, 40);
  test_support::put_big32(frame, 8, 30);
  test_support::put_big32(frame, 12, 20);
  vmf::FrameParts parts;
  EXPECT_EQ(vmf::parseFrame(frame.data(), static_cast<std::uint32_t>(frame.size()), c, 100, &parts), nullptr);
  EXPECT_STREQ(vmf::parseFrame(frame.data(), 65, c, 100, &parts), "component payloads run past the end of the frame");
  EXPECT_STREQ(vmf::parseFrame(frame.data(), 15, c, 100, &parts), "frame is smaller than its size words");
  EXPECT_STREQ(vmf::parseFrame(frame.data(), 66, c, 39, &parts),
               "next frame size is outside the smallest frame..buffer size");
  test_support::put_big32(frame, 0, 15);
  EXPECT_STREQ(vmf::parseFrame(frame.data(), 66, c, 100, &parts),
               "next frame size is outside the smallest frame..buffer size");
  // A size that wraps 32 bits when added.
  test_support::put_big32(frame, 0, 40);
  // 16 + 30 + 0xFFFFFFF0 is 30 in 32 bits, which would seem to fit in 66.
  test_support::put_big32(frame, 12, 0xFFFFFFF0);
  EXPECT_STREQ(vmf::parseFrame(frame.data(), 66, c, 100, &parts), "component payloads run past the end of the frame");

  const Bytes block = test_support::steady_audio_block(28, 3);  // 80 + 2 x 16 bytes
  // The block is 112 bytes: channel 1 takes 80..95 and channel 2 takes 96..111. The shortened
  // sizes below are each one byte short of the header, channel 2 or channel 1, while the buffer
  // stays whole.
  const auto size = static_cast<std::uint32_t>(block.size());
  EXPECT_EQ(vmf::checkAudioBlock(block.data(), size, 28), nullptr);
  EXPECT_STREQ(vmf::checkAudioBlock(block.data(), 79, 28), "audio block is shorter than its 80-byte header");
  EXPECT_STREQ(vmf::checkAudioBlock(block.data(), size, 27), "audio block holds more samples than the largest block");
  EXPECT_STREQ(vmf::checkAudioBlock(block.data(), size - 1, 28), "audio channel 2 runs past the block");
  EXPECT_STREQ(vmf::checkAudioBlock(block.data(), 95, 28), "audio channel 1 runs past the block");
}

}  // namespace
