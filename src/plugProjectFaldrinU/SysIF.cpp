// The sound system: start-up of the kit, starts by id, the sound step, the
// option volumes and the fade before a reset.
#include "TSSystem/SysIF.h"

#include <new>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAISe.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAS/QASBank.h"
#include "Quarto/QAS/QASDriver.h"
#include "Quarto/QAS/QASKernel.h"
#include "Quarto/QAS/QASTrack.h"
#include "TSSystem/AutoBgm.h"
#include "TSSystem/BankMgr.h"
#include "TSSystem/ObjectHandles.h"
#include "TSSystem/Seq.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TSGame.h"
#include "qstl/os/interrupt.h"

namespace TSSystem {

namespace {

// Runs the game's sound on top of the kit. The constructor starts the driver and interface and
// installs the callbacks; mainLoop() then does nothing until setReady() has been called, after
// which it steps the scenes, the effect guards and the kit, in that order. Starts by id go through
// startSoundById() and startSound(), which check the sound table, while startSoundWithHandle()
// passes straight to the kit. Option volumes are stored and also pushed to sequences already
// playing. A reset calls stopAllSoundForReset() once and then polls isResetFadeDone().
constexpr const char* kFile = "src/plugProjectFaldrinU/TSSysIF";

// Prefers the audio heap and falls back to the engine heap. With neither heap, or no room, the
// result is null, so whoever asks for a sound object must expect that.
template <typename T>
T* makeHandle() {
  QKRHeap* heap = QAInter::AudioSettings::getAudioHeap();
  if (heap == nullptr) heap = QASKernel::getEngineHeap();
  if (heap == nullptr) return nullptr;
  void* block = QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(T)), 32, heap);
  return block != nullptr ? new (block) T() : nullptr;
}

// The kit forgets the effect-sequence handle by clearing its slot itself.
void noStartSequence(QAIBasic*) {}

}  // namespace

SysIF* SysIF::sInstance = nullptr;
QASInstRand* gInstRand = nullptr;
SysIF::SeMaker SysIF::sSeMaker = nullptr;

SysIF::SysIF() { qstl::os::init_mutex(&mLock); }

SysIF::SysIF(const SetupRecord& setup) {
  // The lock comes first because isReady() and setReady() both take it.
  qstl::os::init_mutex(&mLock);
  mReady = 0;
  // The adaptive music starts its generator and its object table afresh.
  TSAutoBgm::resetRandom();
  ObjectHandles::reset();
  TS_ASSERT(kFile, setup.soundHeap != nullptr && setup.aramSize != 0);
  setSetupData(setup.initData, setup.initSize);
  setOptionFlag(true);
  QAInter::AudioSettings::setDefaultMoveFrames(5);
  BankMgr::createInstance()->initCallback();
  QAIBasic::setStartSequenceHook(&noStartSequence);
  if (setup.soundHeap != nullptr && setup.aramSize != 0) {
    // With audio disabled the kit gets its heap (the sequence archive is
    // still mounted, the lists still read) but no threads.
    const bool started = isAudioEnabled() ? initDriver(setup.soundHeap, setup.aramSize)
                                          : QASKernel::initMemory(setup.soundHeap, 8192);
    // A failed start skips the interface, yet construction goes on. That is why init() and
    // isResetFadeDone() test the sequence control for null.
    if (started) initInterface();
  }
  init(setup);
  mSeVolume = 1.0f;
  mBgmVolume = 1.0f;
}

SysIF::~SysIF() {
  // Destroying an object that was never published leaves the published one in place.
  if (sInstance == this) sInstance = nullptr;
}

void SysIF::init(const SetupRecord& setup) {
  if (QAInter::SeqControl* seq = getSeqControl()) seq->setDataCallback(&seqDataCallback);
  QASDriver::setOutputVolumes(0.9f, 0.9f, 3.9f);
  if (setup.userCommand != nullptr) QASTrack::setSeqCallback(setup.userCommand);
  // Made once and shared: a second SysIF finds the pointer set and reuses the object.
  if (gInstRand == nullptr) {
    // On the kit's heap, for the run.
    void* block = QKRHeap::alloc(sizeof(QASInstRand), 8, QKRHeap::getCurrentHeap());
    if (block != nullptr) gInstRand = new (block) QASInstRand();
  }
}

QAISequence* SysIF::newSequence() { return makeHandle<SeqSound>(); }
QAIStream* SysIF::newStream() { return makeHandle<StreamSound>(); }
// A maker set by the factory takes over entirely; if it returns null there is no fallback to the
// plain effect.
QAISe* SysIF::newSe() { return sSeMaker != nullptr ? sSeMaker() : makeHandle<QAISe>(); }

QAISound* SysIF::playSystemSe(std::uint32_t id, std::uint32_t info) {
  // The request is reported before the start, so it is seen even if audio is disabled or the id is
  // unknown.
  notifySoundRequest(SoundRequest::kSystemSe, id, this, 0);
  QAISound* sound = nullptr;
  startSoundById(&sound, id, nullptr, info, 4);
  return sound;
}

void SysIF::startSoundById(QAISound** handleSlot, std::uint32_t id, const float* position, std::uint32_t info,
                           std::uint8_t flag) {
  // The marker asks the kit to restart a playing effect of the same id
  // instead of starting a second voice.
  QAISound* local = id < 0x40000000u ? reinterpret_cast<QAISound*>(std::uintptr_t{1}) : nullptr;
  startSound(id, &local, position, info, flag);
  // The marker survives when startSound() leaves the slot alone, as it does for an id missing from
  // the table. It is no real address and must not reach the caller or the release below.
  if (local == reinterpret_cast<QAISound*>(std::uintptr_t{1})) local = nullptr;
  if (handleSlot != nullptr) *handleSlot = local;
  // The kit's link points at a local variable that ends with this call, so it is released here.
  // The caller's copy is taken first and is a plain pointer, not a tracked handle.
  if (local != nullptr) local->releaseHandle();
}

void SysIF::startSound(std::uint32_t id, QAISound** handleSlot, const float* position, std::uint32_t info,
                       std::uint8_t flag) {
  // Disabled audio clears the slot, whereas an unknown id below returns with the slot untouched.
  if (!isAudioEnabled()) {
    if (handleSlot != nullptr) *handleSlot = nullptr;
    return;
  }
  if (QAInter::soundInfoTable().find(id) == nullptr) return;
  QAISoundActor actor;
  actor.position = position;
  actor.actorInfo = info;
  startSe(id, handleSlot, &actor, 0, flag);
}

void SysIF::startSoundWithHandle(std::uint32_t id, QAISound** handleSlot, std::uint32_t info) {
  QAISoundActor actor;
  actor.actorInfo = info;
  // The class name is needed: the startSoundById() of SysIF has other parameters and hides the
  // kit's. The caller's slot stays linked, so it must outlive the sound or be released.
  QAIBasic::startSoundById(id, handleSlot, &actor, 0, 4);
}

bool SysIF::isReady() {
  qstl::os::lock_mutex(&mLock);
  const bool ready = mReady == 1;
  qstl::os::unlock_mutex(&mLock);
  return ready;
}

void SysIF::setReady() {
  qstl::os::lock_mutex(&mLock);
  mReady = 1;
  qstl::os::unlock_mutex(&mLock);
}

void SysIF::mainLoop() {
  if (!isReady()) return;
  if (SceneMgr::sInstance != nullptr) SceneMgr::sInstance->exec();
  if (TSGame::SeMgr::sInstance != nullptr) TSGame::SeMgr::sInstance->frameWork();
  processFrame();
}

void SysIF::setSeVolume(float volume) {
  mSeVolume = volume;
  SceneMgr* scenes = SceneMgr::sInstance;
  if (scenes == nullptr || scenes->getGlobalScene() == nullptr) return;
  // Only the first sequence of the global scene is adjusted, while setBgmVolume() walks the whole
  // list of the current scene. In both, the stored value is updated even if there is no scene yet.
  if (SeqBase* se = scenes->getGlobalScene()->getSeqMgr().getFirstSeq()) {
    if (QAISound* sound = se->getSound()) sound->setVolume(volume, 3, 8);
  }
}

void SysIF::setBgmVolume(float volume) {
  mBgmVolume = volume;
  SceneMgr* scenes = SceneMgr::sInstance;
  Scene* current = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  if (current == nullptr) return;
  for (SeqBase* seq = current->getSeqMgr().getFirstSeq(); seq != nullptr; seq = seq->mNext) {
    if (QAISound* sound = seq->getSound()) sound->setVolume(volume, 3, 8);
  }
}

void SysIF::stopAllSoundForReset() {
  if (SceneMgr* scenes = SceneMgr::sInstance) {
    // Starts at the global scene and follows the child links, so the sequences of nested scenes
    // are stopped before the kit's own stop.
    for (Scene* scene = scenes->getGlobalScene(); scene != nullptr; scene = scene->getChild()) {
      scene->stopAllSeq(5);
    }
  }
  stopAll(10, 1);
}

bool SysIF::isResetFadeDone() const {
  // With audio disabled, or a kit that never ran, no fade will ever finish.
  if (!isAudioEnabled() || getSeqControl() == nullptr) return true;
  // State 2 counts as finished; any other value keeps the caller waiting.
  return getStopState() == 2;
}

// Gives null until the factory has published the system, so callers need no check of their own.
QAISound* playSystemSe(std::uint32_t id, std::uint32_t info) {
  SysIF* sound = SysIF::sInstance;
  return sound != nullptr ? sound->playSystemSe(id, info) : nullptr;
}

}  // namespace TSSystem
