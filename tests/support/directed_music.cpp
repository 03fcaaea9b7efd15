/*
 * Assembles the sequence in one buffer: the root's code from offset 0, then a looping body for
 * each child at the fixed offset its `openTrack` names.
 */
#include "support/directed_music.h"

#include <stdexcept>

#include "support/audio_writers.h"

namespace test_support {

std::vector<std::uint8_t> directed_cave_music(std::uint8_t firstChild, std::uint8_t secondChild) {
  constexpr std::uint32_t kFirst = 32;
  constexpr std::uint32_t kSecond = 160;
  SeqWriter s;
  s.userCommand(0x0E00).openTrack(firstChild, kFirst).openTrack(secondChild, kSecond);
  const auto rootLoop = static_cast<std::uint32_t>(s.size());
  s.userCommand(0x1E00).wait(1).jump(rootLoop);
  const auto child = [&s](std::uint32_t at) {
    // The root names both offsets before the children exist, so zeros fill the gap up to each; the
    // first child has 160 - 32 = 128 bytes.
    if (s.size() > at) throw std::logic_error("a track's code runs into the next one's");
    while (s.size() < at) s.bytes({0});
    s.userCommand(0x0F00).program(0, 0);
    const auto loop = static_cast<std::uint32_t>(s.size());
    s.note(60, 127, 100, 12);
    for (int tick = 0; tick < 12; ++tick) s.userCommand(0x1F00).wait(1);
    s.jump(loop);
  };
  child(kFirst);
  child(kSecond);
  return s.data();
}

}  // namespace test_support
