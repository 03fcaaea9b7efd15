// Fuzz target: an animation list file read as text (any bytes), then every
// entry's key events searched and played by an animator over a stand-in
// animation. Entry counts past the data, missing terminators and long
// names are refused; playing never loops without end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "fuzz/common/common_fuzz_kit.h"
#include "sysVTU/ShapeAnimation.h"

namespace {

struct StandInAnm : Q3DAnmTransform {
  void getTransform(std::uint16_t, Q3DTransformInfo*) const override {}
};

struct Counter : SysShape::MotionListener {
  void onKeyEvent(const SysShape::KeyEvent&) override { ++count; }
  int count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> text(data, data + size);
  text.push_back('\n');
  RamStream stream(text.data(), static_cast<int>(text.size()));
  stream.setTextMode();
  static const uint8_t kNothing = 0;
  common_fuzz::Input quiet(&kNothing, 0);  // counts panics instead of stopping
  SysShape::AnimMgr mgr;
  mgr.read(stream);
  if (mgr.mNextId > static_cast<int>(size)) std::abort();
  StandInAnm anm;
  anm.mFrameMax = 60;
  for (SysShape::AnimInfo* info = mgr.getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
    info->mAnm = &anm;
    Counter counter;
    SysShape::Animator animator;
    animator.mMgr = &mgr;
    animator.startAnim(info->mId, &counter);
    for (int step = 0; step < 90; ++step) animator.animate(step % 7 == 0 ? 13.5f : 1.0f);
    if (animator.mFrame >= 60.0f) std::abort();
    SysShape::findKeyAt(info, 128000.0f);
  }
  return 0;
}
