// Fuzz target: the screens' animation players and groups on hostile
// animations. The first byte picks a sample animation kind (or takes the
// rest of the input as the file); the next bytes give the group's capacity
// and player count, ranges, speeds, loops, delays and a queued switch,
// and the bytes after them overwrite the sample at chosen offsets
// (zero-length animations, frame counts of 0xFFFF). Loads end in their
// panic or a player; every step stays bounded and every frame finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRArchive.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/ScreenAnims.h"
#include "fuzz/game_input_heap.h"
#include "support/hud_files.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "support/archive_copy.h"

namespace {

std::uint8_t at(const std::uint8_t* data, std::size_t size, std::size_t i) { return i < size ? data[i] : 0; }

float small(std::uint8_t b) { return static_cast<float>(static_cast<std::int8_t>(b)) / 4.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(1u << 20);
  constexpr std::size_t kParams = 16;
  const std::size_t pick = at(data, size, 0);
  std::vector<std::uint8_t> file;
  if (pick < 12) {
    file = test_support::sample_animation(test_support::kAnimKinds[pick]);
    for (std::size_t i = kParams; i + 2 < size; i += 3) {
      const std::size_t offset = static_cast<std::size_t>(data[i]) << 8 | data[i + 1];
      if (offset < file.size()) file[offset] = data[i + 2];
    }
  } else if (size > kParams) {
    file.assign(data + kParams, data + size);
  }
  // The animation in an archive of its own, with a layout to bind to.
  test_support::RarcWriter writer("arc");
  writer.add("x.bck", file);
  writer.add("vesk.blo", test_support::hud_layout(test_support::hud_nodes("vesk.blo")));
  const std::vector<std::uint8_t> image = writer.build();
  QKRArchive* archive = test_support::mount_archive_copy(image);
  if (archive == nullptr) return 0;
  auto* screen = new (4) T2DScreen::Mgr();
  if (screen != nullptr) screen->set("vesk.blo", 0x1040000, archive);

  const int capacity = at(data, size, 1) % 5;
  const int players = at(data, size, 2) % 6;
  auto* group = new cw::Screen::AnimGroup(capacity);
  if (group != nullptr && screen != nullptr) {
    for (int i = 0; i < players; ++i) {
      const char* name = (at(data, size, 3) >> i) & 1 ? "x.bck" : "missing.bck";
      if ((at(data, size, 4) >> i) & 1) {
        group->addPaneAnim(archive, screen, Q2DTag((at(data, size, 5) >> i) & 1 ? "life" : "nope"), name,
                           small(at(data, size, 6)));
      } else {
        group->addScreenAnim(archive, screen, name, small(at(data, size, 6)));
      }
    }
    if (group->mCount > group->mCapacity) std::abort();
    group->setRange(small(at(data, size, 7)), small(at(data, size, 8)));
    group->setSpeed(small(at(data, size, 9)));
    group->setLoop(at(data, size, 10) & 1);
    group->queueSwitch(small(at(data, size, 11)), small(at(data, size, 12)), small(at(data, size, 13)));
    if (group->mCount > 0 && group->mSlots[0] != nullptr) group->mSlots[0]->setDelay(small(at(data, size, 14)));
    for (int frame = 0; frame < 200; ++frame) {
      group->update();
      if (frame == 100) group->setFullRange();
      for (int i = 0; i < group->mCount; ++i) {
        if (group->mSlots[i] != nullptr && !std::isfinite(group->mSlots[i]->mFrame)) std::abort();
      }
    }
    group->restart();
    (void)group->getFrame();
    (void)group->getLastFrame();
  }
  QKRDelete(group);
  QKRDelete(screen);
  archive->dismount();
  return 0;
}
