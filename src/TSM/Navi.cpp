// The captain's sound object: the held loop, the voice kind's voices and
// the lip-sync object; the listener and versus-director switches.
#include "TSM/Navi.h"

#include "Game/Navi.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/DirectorMgr.h"
#include "TSM/ObjCalc.h"
#include "TSSystem/Director.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TSGame.h"
#include "TSSystem/UserCommand.h"

namespace TSM {

namespace {

// Starts and stops a captain's sounds through one NaviObj, and keeps the handle of the latest held
// loop so that certain later sounds can end it. startSound is the hub: it records the id, ends the
// held loop where needed, swaps the generic voice id for the captain's own and hands the rest to
// startOnHolder. startRandomVoice picks a variant first and then goes the same way. The NaviObj
// can be made only while an ObjMgr exists, so mObject may be null and is checked before use.
constexpr const char* kFile = "src/TSM/TSMNavi";
constexpr std::uint32_t kHeldFirst = 2164;
constexpr std::uint32_t kHeldLast = 2184;
constexpr std::uint32_t kKindVoice = 2063;
constexpr std::uint32_t kKindVoiceBase = 2192;
constexpr float kFirstStepChance = 0.7f;
constexpr std::uint8_t kVoiceKindPort = 10;

// The kind voices, 2192 plus a kind of 0 to 2, are 2192 to 2194 and all listed here; the held
// range 2164 to 2184 is not.
bool stopsHeldLoop(std::uint32_t id) {
  switch (id) {
    case 2189:
    case 2190:
    case 2191:
    case 2192:
    case 2193:
    case 2194:
    case 2199:
    case 2200:
    case 2205:
      return true;
    default:
      return false;
  }
}

}  // namespace

Navi::Navi(Game::Creature* owner) : mOwner(owner), mLipSync(new TSGame::Rappa()) { createHolder(); }

Navi::~Navi() {
  delete mLipSync;
  delete mObject;
}

void Navi::createHolder() {
  if (mObject == nullptr && mOwner != nullptr && ObjMgr::sInstance != nullptr) mObject = new NaviObj(mOwner);
}

// The handle is dropped first because it points at a sound of this holder, and the sounds are
// stopped while the holder still exists. createHolder can build a new object afterwards.
void Navi::releaseHolder() {
  mHeldLoop = nullptr;
  if (mObject == nullptr) return;
  mObject->getHolder()->stopAll();
  delete mObject;
  mObject = nullptr;
}

void Navi::frameUpdate() {
  ++mFrames;
  if (mObject != nullptr) mObject->frameUpdate();
}

// mLastStarted takes the id after the voice swap, even with no object to play it: 2063 asked of a
// captain of kind 1 leaves 2193 here.
QAISound* Navi::startOnHolder(std::uint32_t id, std::uint32_t argument) {
  mLastStarted = static_cast<std::int32_t>(id);
  return mObject != nullptr ? mObject->play(id, argument) : nullptr;
}

QAISound* Navi::startSound(int id, int argument) {
  record(id);
  const auto sound = static_cast<std::uint32_t>(id);
  if (stopsHeldLoop(sound)) stopHeldLoop();
  if (sound == kKindVoice) {
    // The kind's own voice is started as if asked for: it is one of the
    // ids that stop the held loop.
    const std::uint32_t own = kKindVoiceBase + static_cast<std::uint32_t>(getVoiceKind());
    if (stopsHeldLoop(own)) stopHeldLoop();
    return startOnHolder(own, 0);
  }
  QAISound* handle = startOnHolder(sound, static_cast<std::uint32_t>(argument));
  // The new loop takes the place of the old, which plays on.
  if (sound >= kHeldFirst && sound <= kHeldLast) mHeldLoop = handle;
  return handle;
}

void Navi::stopSound(int id, int fade) {
  mLastStopped = id;
  if (mObject != nullptr) mObject->getHolder()->stopById(static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(fade));
}

// Compares addresses only, so an outdated mHeldLoop is not read through.
bool Navi::holdsHeldLoop() const {
  if (mHeldLoop == nullptr || mObject == nullptr) return false;
  const QAInter::Object* holder = mObject->mHolder;
  for (std::uint8_t i = 0; i < holder->mSlotCount; ++i) {
    if (holder->mSlots[i] == mHeldLoop) return true;
  }
  return false;
}

void Navi::stopHeldLoop() {
  // A handle the holder no longer has belongs to another sound by now.
  if (holdsHeldLoop()) mHeldLoop->stop(0);
  mHeldLoop = nullptr;
}

QAISound* Navi::startRandomVoice(std::uint32_t base, std::uint32_t step) {
  // Steps lie two ids apart, which leaves room for two variants: base 100 with step 3 gives 106.
  const std::uint32_t id = base + 2 * step;
  auto* captain = dynamic_cast<Game::Navi*>(mOwner);
  if (captain != nullptr && captain->isWalking()) stopHeldVoice();
  std::uint32_t chosen = id;
  if (TSGame::SeMgr* effects = TSGame::SeMgr::sInstance) {
    effects->mFirstVariantChance = kFirstStepChance;
    chosen = effects->chooseVariant(id, 2, effects->mFirstVariantChance);
    // The chance is a field of the one shared manager, so 0.7 must not stay behind for the next
    // choice.
    effects->mFirstVariantChance = -1.0f;
  }
  QAISound* handle = startSound(static_cast<int>(chosen), 0);
  if (handle != nullptr) handle->setPortData(kVoiceKindPort, static_cast<std::uint16_t>(getVoiceKind()));
  return handle;
}

// The kind follows the lip-sync object's current mSeId; an id that is neither captain voice counts
// as kind 2.
int Navi::getVoiceKind() const {
  const std::int32_t field = mLipSync != nullptr ? mLipSync->mSeId : -1;
  if (field == kFirstCaptainVoice) return 0;
  if (field == kSecondCaptainVoice) return 1;
  return 2;
}

void Navi::setLipSyncId(std::int32_t value) {
  if (mLipSync != nullptr) mLipSync->setIndex(static_cast<std::uint32_t>(value));
}

void Navi::setThirdCharacter() {
  mThirdCharacter = 1;
  if (mLipSync != nullptr) mLipSync->mSeId = kThirdCharacterVoice;
}

void stopCaptainHeldLoops() {
  Game::NaviMgr* navis = Game::naviMgr;
  if (navis == nullptr) return;
  for (int i = 0; i < navis->getCapacity(); ++i) {
    Game::Navi* navi = navis->getAt(i);
    if (navi != nullptr && navi->mSoundObj != nullptr) navi->mSoundObj->stopHeldLoop();
  }
}

// Takes effect only while the calculator is the single-game one; for another kind the cast gives
// null and the index is dropped.
void setListenerCamera(std::uint8_t index) {
  ObjCalcBase* calc = ObjCalcBase::get();
  if (auto* single = dynamic_cast<ObjCalc_SingleGame*>(calc)) single->setListener(index);
}

void switchVersusDirector(int side, bool on) {
  // Side 0 means director 4 and any other side director 3.
  TSSystem::DirectorBase* director = getVersusDirector(side != 0 ? 3 : 4);
  if (director == nullptr) return;
  if (on) {
    director->directOn();
  } else {
    director->directOff();
  }
}

}  // namespace TSM
