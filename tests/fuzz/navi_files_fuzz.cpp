// Fuzz target: the captain's files as the captain manager and the section
// read them, the input cut at zero bytes into four parts: the parameter
// file "user/Tresh/tuff/naviParms.txt" (text and binary, through the
// manager's reader), the collision text "naviColl.txt" (whose tree a
// captain then builds at birth), the animation list "animMgr.txt" (whose
// motions the captain then starts and plays) and a day's generator file,
// read and generated as the day's placement does, after which the
// captains are placed. Duplicate and unknown ids, cut blocks, missing
// roots and motions and one captain alone are taken without reading past
// the input or looping.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/CollPart.h"
#include "Game/Generator.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeAnimation.h"

namespace {

struct StandInAnm : Q3DAnmTransform {
  void getTransform(std::uint16_t, Q3DTransformInfo*) const override {}
};

// The next part up to a zero byte (the rest when there is none).
std::vector<uint8_t> nextPart(const uint8_t*& data, const uint8_t* end) {
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, static_cast<size_t>(end - data)));
  const uint8_t* stop = split != nullptr ? split : end;
  std::vector<uint8_t> part(data, stop);
  data = split != nullptr ? split + 1 : end;
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(4u << 20);
  const uint8_t* cursor = data;
  const uint8_t* end = data + size;
  std::vector<uint8_t> parms = nextPart(cursor, end);
  std::vector<uint8_t> coll = nextPart(cursor, end);
  std::vector<uint8_t> list = nextPart(cursor, end);
  std::vector<uint8_t> day = nextPart(cursor, end);
  list.push_back('\n');
  {
    auto* navis = new Game::NaviMgr();
    for (const bool text : {true, false}) {
      std::vector<uint8_t> bytes = parms;
      RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
      if (text) stream.setTextMode();
      navis->readParms(stream);
    }
    {
      RamStream stream(coll.data(), static_cast<int>(coll.size()));
      stream.setTextMode();
      auto* factory = new Game::CollPartFactory();
      if (factory->readText(stream)) {
        navis->mCollFactory = factory;
      } else {
        delete factory;
      }
      navis->mCollRequired = 1;
    }
    RamStream listStream(list.data(), static_cast<int>(list.size()));
    listStream.setTextMode();
    auto* motions = new SysShape::AnimMgr();
    motions->read(listStream);
    StandInAnm anm;
    anm.mFrameMax = 30;
    for (SysShape::AnimInfo* info = motions->getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
      info->mAnm = &anm;
    }
    SysShape::AnimMgr* previous = Game::FakeTuff::sAnimMgr;
    Game::FakeTuff::sAnimMgr = motions;

    // The day's file, generated as the placement reads it, then the
    // captains placed.
    Game::GenObjectFactory::deleteInstance();
    Game::GenObjectFactory::createInstance();
    Game::GenObjectFactory::registerStandardKinds();
    {
      auto* mgr = new Game::GeneratorMgr();
      RamStream stream(day.data(), static_cast<int>(day.size()));
      stream.setTextMode();
      mgr->read(stream);
      mgr->generate();
      Game::PlayCamera* cameras[2] = {nullptr, nullptr};
      Controller* pads[2] = {nullptr, nullptr};
      Game::placeCaptains(cameras, pads);
      for (int i = 0; i < 2; ++i) {
        Game::Navi* navi = navis->getAt(i);
        if (navi == nullptr) continue;
        for (int tick = 0; tick < 40; ++tick) {
          navi->update();
          navi->mPrimaryAnimator.animate(1.0f);
        }
      }
      delete mgr;
    }
    Game::GenObjectFactory::deleteInstance();
    for (SysShape::AnimInfo* info = motions->getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
      info->mAnm = nullptr;
    }
    Game::FakeTuff::sAnimMgr = previous;
    delete navis;
    delete motions;
  }
  return 0;
}
