// Fuzz target: the tuff parameter file ("tuffParms.txt": the creature
// block, the walking thresholds and the tuff block) read by the tuff
// manager's reader in text and in binary form, and an animation list for
// the walking bodies after the first zero byte; a captain stand-in then
// walks at rising speeds with those thresholds over those motions.
// Duplicate and unknown ids, cut blocks and missing motions are taken
// without reading past the input or looping.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Game/Navi.h"
#include "Game/TuffMgr.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeAnimation.h"

namespace {

struct StandInAnm : Q3DAnmTransform {
  void getTransform(std::uint16_t, Q3DTransformInfo*) const override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(1u << 20);
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t parmsSize = split != nullptr ? static_cast<size_t>(split - data) : size;
  std::vector<uint8_t> parmsText(data, data + parmsSize);
  std::vector<uint8_t> listText(split != nullptr ? split + 1 : data + size, data + size);
  listText.push_back('\n');
  {
    auto* parms = new Game::TuffParms();
    for (const bool text : {true, false}) {
      std::vector<uint8_t> bytes = parmsText;
      RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
      if (text) stream.setTextMode();
      parms->read(stream);
    }

    RamStream listStream(listText.data(), static_cast<int>(listText.size()));
    listStream.setTextMode();
    auto* list = new SysShape::AnimMgr();
    list->read(listStream);
    StandInAnm anm;
    anm.mFrameMax = 40;
    for (SysShape::AnimInfo* info = list->getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
      info->mAnm = &anm;
    }
    SysShape::AnimMgr* previous = Game::FakeTuff::sAnimMgr;
    Game::FakeTuff::sAnimMgr = list;
    auto* navi = new Game::Navi(0);
    navi->mParms = parms;
    navi->initFakeTuff();
    navi->initMotion();
    for (int tick = 0; tick < 120; ++tick) {
      navi->mOldPosition = navi->mPosition;
      navi->mOldFaceDir = navi->mFaceDir;
      navi->mPosition.x += static_cast<float>(tick) * 0.05f;
      navi->mFaceDir += tick % 3 == 0 ? 0.02f : 0.0f;
      navi->updateWalkMotion();
      navi->mPrimaryAnimator.animate(navi->mMotionSpeed / 60.0f);
      navi->mSecondaryAnimator.animate(navi->mMotionSpeed / 60.0f);
    }
    for (SysShape::AnimInfo* info = list->getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
      info->mAnm = nullptr;
    }
    Game::FakeTuff::sAnimMgr = previous;
    delete navi;
    delete list;
    delete parms;
  }
  return 0;
}
