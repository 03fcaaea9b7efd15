// Fuzz target: the play common data's block as an option block holds it,
// in binary form (the first input byte even) or as text. A binary block of
// another version, or one too short for its version, is refused before a
// byte is read and changes nothing; a block taken writes back and reads
// again to the same bytes, and every record answers within its table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/PlayCommonData.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace {

int gPanics = 0;
void countPanic(const char*, int, const char*) { ++gPanics; }

std::vector<std::uint8_t> writtenForm(Game::PlayCommonData& data) {
  std::vector<std::uint8_t> out(2048);
  RamStream stream(out.data(), static_cast<int>(out.size()));
  data.write(stream);
  if (stream.hasFailed()) std::abort();
  out.resize(static_cast<std::size_t>(stream.mPosition));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fuzz_kit::InputHeap heap(1u << 20);
  Sys::PanicHook previous = Sys::setPanicHook(&countPanic);
  gPanics = 0;
  const bool text = (data[0] & 1) != 0;
  std::vector<std::uint8_t> block(data + 1, data + size);
  block.push_back(0);  // a text token ends inside the buffer

  auto* common = new Game::PlayCommonData();
  const std::vector<std::uint8_t> before = writtenForm(*common);
  RamStream stream(block.data(), static_cast<int>(block.size() - 1));
  if (text) stream.setTextMode();
  const bool taken = common->read(stream);
  // A binary block is measured before it is read: nothing stops the game.
  if (!text && gPanics != 0) std::abort();
  const std::vector<std::uint8_t> after = writtenForm(*common);
  if (!taken && after != before) std::abort();
  if (taken) {
    auto* again = new Game::PlayCommonData();
    RamStream back(const_cast<std::uint8_t*>(after.data()), static_cast<int>(after.size()));
    if (!again->read(back) || writtenForm(*again) != after) std::abort();
    delete again;
  }
  for (int i = 0; i < Game::PlayCommonData::kCourseCount; ++i) {
    (void)common->isCourseOpen(i);
    (void)common->getCourseScore(i, 1).get(2);
  }
  (void)common->openNextCourse();
  (void)common->isAllCoursesPerfect();
  delete common;
  Sys::setPanicHook(previous);
  return 0;
}
