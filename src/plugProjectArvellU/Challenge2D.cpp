// The course summaries, the stages' name numbers and the result record of
// the two-player selection and result screens.
#include "Game/Challenge2D.h"

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {
constexpr const char* kFile = "gameChallenge2D";
}

CourseInfo2D& CourseInfoList::operator()(int index) {
  if (index < 0 || index >= kCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return mInfos[0];
  }
  return mInfos[index];
}

void CourseInfoList::clear() {
  for (CourseInfo2D& info : mInfos) info = CourseInfo2D();
}

void StageNameNumbers::create(int count) {
  forget();
  if (count <= 0) return;
  // From the current heap (the title's), which goes with the title.
  mNumbers = static_cast<std::int32_t*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(std::int32_t)) * static_cast<std::uint32_t>(count), 4, nullptr));
  if (mNumbers == nullptr) return;
  mCount = count;
  for (int i = 0; i < count; ++i) mNumbers[i] = 0;
}

std::int32_t& StageNameNumbers::operator()(int index) {
  static std::int32_t none = 0;
  if (mNumbers == nullptr || index < 0 || index >= mCount) {
    Sys::panic(kFile, __LINE__, "ZANNEN\n");
    none = 0;
    return none;
  }
  return mNumbers[index];
}

}  // namespace Game
