// Fuzz target: a stored option block (the option body of a card's option
// copy) read into the common save data and handed to the option screen:
// its values, the screen's opening and a few frames on the test layout.
// Every input ends in a screen whose values and row stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/QKernel/QKRArchive.h"
#include "bos/bosScreenOption.h"
#include "fuzz/game_input_heap.h"
#include "support/front_end_files.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/CommonSaveData.h"
#include "support/archive_copy.h"

namespace {

// The option archive mounted once in the root heap.
QKRArchive* optionArchive() {
  static QKRArchive* archive = [] {
    return test_support::mount_archive_copy(test_support::option_archive(), fuzz_kit::rootHeap());
  }();
  if (archive == nullptr) std::abort();
  return archive;
}

void checkValues(const bos::Option::TValues& v) {
  if (v.mSoundMode < 0 || v.mSoundMode > 2) std::abort();
  if (v.mBgmVolume < 0 || v.mBgmVolume > 10 || v.mSeVolume < 0 || v.mSeVolume > 10) std::abort();
  if (v.mRumble > 1 || v.mDeflicker > 1 || v.mFlagRow0 > 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QKRArchive* archive = optionArchive();
  fuzz_kit::InputHeap input(1u << 20);
  std::vector<std::uint8_t> body(data, data + size);
  body.resize(body.size() + 1);
  auto* save = new CommonSaveData();
  RamStream stream(body.data(), static_cast<int>(size));
  save->readOptionBody(stream);
  {
    bos::Screen::TOption screen;
    screen.setArchive(archive);
    screen.mValues.read(*save);
    checkValues(screen.mValues);
    screen.mSavedValues = screen.mValues;
    screen.open(nullptr);
    for (int frame = 0; frame < 40; ++frame) {
      screen.update();
      checkValues(screen.mValues);
      if (screen.mRow < 0 || screen.mRow > 6) std::abort();
    }
    screen.finish();
  }
  delete save;
  return 0;
}
