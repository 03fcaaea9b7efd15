// The sound system's start-up.
#include "TSSystem/SysFactory.h"

#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAISeControl.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TSGame.h"
#include "TSSystem/UserCommand.h"
#include "qstl/os/interrupt.h"

namespace TSGame {

namespace {

// Builds the sound system on a solid heap carved from the factory heap and publishes it as its
// last act. newSoundSystem() gives the kit its parameters, keeps the work heap current while the
// managers, the kit heap and the system object are made, then shrinks that heap. The order
// matters: the category manager must exist before its volumes are handed on, and the effect maker
// must be set before the system is constructed. A step that fails leaves early, so
// SysIF::sInstance stays null.
constexpr const char* kFile = "src/plugProjectFaldrinU/TSGame";
constexpr std::uint32_t kKitReserve = 0x10000;

// A failed prerequisite stops the build (after the fatal report) with the
// current heap given back.
bool require(bool ok, int line, QKRHeap* entry, QKRSolidHeap* work) {
  if (ok) return true;
  Sys::panic(kFile, line, "T2Assert");
  QKRHeap::makeCurrent(entry);
  // Shrinks the work heap to what was used so far, so an abandoned build still returns the rest to
  // the factory heap.
  work->adjustSize();
  return false;
}

void trace(const char* step) {
  if (SysFactory::sTrace != nullptr) SysFactory::sTrace(step);
}

// The categories' volumes and the largest far distance to the kit.
void handCategoriesToKit(TSSystem::SysIF& sound) {
  SoundTable::CategoryMgr* categories = SoundTable::CategoryMgr::sInstance;
  const QAInter::SoundInfoTable& table = QAInter::soundInfoTable();
  float maxDistance = 0.0f;
  const std::uint32_t count = table.getCategoryCount();
  // The second bound matters when the table has more categories than the manager: getCurve() would
  // return null there, and the far distance is read through its result.
  for (std::uint32_t i = 0; i < count && i < SoundTable::CategoryMgr::kCategories; ++i) {
    // A category without rows must not widen the range. With the curves of initCategory(), the
    // result is 4012.5 if category 4 has rows, 2600 if only others do.
    if (table.getRowCount(i) == 0) continue;
    if (sound.getSeControl() != nullptr) sound.getSeControl()->setCategoryVolume(i, categories->getVolume(static_cast<int>(i)));
    const float far = categories->getCurve(static_cast<int>(i))->mFarDistance;
    if (far > maxDistance) maxDistance = far;
  }
  QAInter::AudioSettings::setMaxDistance(maxDistance);
  QAInter::AudioSettings::setFarVolume(0.0f);
  // The same 120 below which DistanceCurve::getVolume() gives full volume.
  QAInter::AudioSettings::setFullVolumeDistance(120.0f);
}

}  // namespace

void (*SysFactory::sTrace)(const char* step) = nullptr;

SysFactory::~SysFactory() = default;

void SysFactory::newSoundSystem() {
  using QAInter::AudioSettings;
  TS_ASSERT(kFile, mHeap != nullptr && mAramSize != 0 && mInitData != nullptr);
  // No heap has been switched yet, so a refused call has nothing to restore.
  if (mHeap == nullptr || mAramSize == 0 || mInitData == nullptr) return;
  trace("prerequisites");

  AudioSettings::setSetupFileName("TSGame.aaf");
  AudioSettings::setSequenceArchiveName("Seq.arc");
  AudioSettings::setListenerCount(2);
  AudioSettings::setTrackPoolSize(231);
  AudioSettings::setSequencePlayers(5);
  AudioSettings::setSequenceHandles(10);
  AudioSettings::setSpareCount(10);
  AudioSettings::setAutoDataSlots(1);
  AudioSettings::setAutoDataSlotSize(61440);
  AudioSettings::setStayDataSlots(3);
  AudioSettings::setStayDataSize(41727);
  trace("kit parameters");

  QKRHeap* entry = QKRHeap::getCurrentHeap();
  QKRHeap::makeCurrent(mHeap);
  // The work heap takes the factory heap's free space but a reserve: the
  // kit makes its disc-file objects in the kit's system heap, which may be
  // the factory heap. The work heap gives back what it did not use.
  const std::uint32_t free = mHeap->getFreeSize();
  // With 0x50000 bytes free the work heap gets 0x40000. With 0x10000 or less it is not made, since
  // the unsigned subtraction would leave nothing or wrap around.
  QKRSolidHeap* work =
      free > kKitReserve ? QKRSolidHeap::create(free - kKitReserve, mHeap, true) : nullptr;
  TS_ASSERT(kFile, work != nullptr);
  // require() cannot serve here, as there is no work heap to shrink.
  if (work == nullptr) {
    QKRHeap::makeCurrent(entry);
    return;
  }
  QKRHeap::makeCurrent(work);
  trace("sound heap");

  if (!require(SoundTable::CategoryMgr::sInstance == nullptr, __LINE__, entry, work)) return;
  // The pointer is not kept because the constructor registers the object; handCategoriesToKit()
  // reads it through sInstance.
  new SoundTable::CategoryMgr();
  trace("category manager");

  // An equal size is refused too: the kit heap must be strictly smaller than the free space.
  if (!require(mSoundHeapSize < work->getFreeSize(), __LINE__, entry, work)) return;
  mSoundHeap = QKRSolidHeap::create(mSoundHeapSize, work, true);
  if (!require(mSoundHeap != nullptr, __LINE__, entry, work)) return;
  trace("kit heap");

  TSSystem::SetupRecord setup;
  setup.soundHeap = mSoundHeap;
  setup.aramSize = mAramSize;
  setup.userCommand = &TSSystem::userCommand;
  setup.initData = mInitData;
  setup.initSize = mInitSize;
  trace("setup record");

  if (!require(TSSystem::SysIF::sInstance == nullptr, __LINE__, entry, work)) return;
  TSSystem::SysIF::sSeMaker = mSeMaker;
  trace("effect maker");

  // Allocation and construction are separate so that a full heap is caught before the constructor
  // starts the kit.
  void* block = QKRHeap::alloc(sizeof(TSSystem::SysIF), 32, work);
  if (!require(block != nullptr, __LINE__, entry, work)) return;
  auto* sound = new (block) TSSystem::SysIF(setup);
  trace("sound system");

  TSSystem::SceneMgr* scenes = newSceneMgr();
  if (!require(scenes != nullptr, __LINE__, entry, work)) return;
  TSSystem::SceneMgr::sInstance = scenes;
  trace("scene manager");

  handCategoriesToKit(*sound);
  trace("category volumes");

  if (!require(TSAutoBgm::ConductorArcMgr::sInstance == nullptr, __LINE__, entry, work)) return;
  auto* conductors = new TSAutoBgm::ConductorArcMgr();
  const bool conductorsMounted = conductors->mount("/AudioRes/Conductor.arc", 3, work);
  if (!require(conductorsMounted, __LINE__, entry, work)) return;
  trace("conductor archive");

  if (!require(KeyArcMgr::sInstance == nullptr, __LINE__, entry, work)) return;
  auto* keys = new KeyArcMgr();
  const bool keysMounted = keys->mount("/AudioRes/Key.arc", 1, work);
  if (!require(keysMounted, __LINE__, entry, work)) return;
  trace("key archive");

  if (!require(SeMgr::sInstance == nullptr, __LINE__, entry, work)) return;
  new SeMgr();
  trace("effect manager");

  // The caller's heap becomes current before the work heap shrinks, in the same order as in
  // require().
  QKRHeap::makeCurrent(entry);
  work->adjustSize();
  trace("heap adjusted");

  // Ready is set before the pointer is published, so code that finds sInstance also finds
  // isReady() true. The inner block ends before the last trace, which keeps the trace hook outside
  // the interrupt guard.
  sound->setReady();
  {
    qstl::os::InterruptsOff off;
    TSSystem::SysIF::sInstance = sound;
  }
  trace("published");
}

}  // namespace TSGame
