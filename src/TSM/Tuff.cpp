// The plant creature's sound object: bulb-kind remapping, the voice gate,
// the cut-scene drop and the chorus offer.
#include "TSM/Tuff.h"

#include "Game/Tuff.h"
#include "TSM/Directors.h"
#include "TSM/SceneMgr.h"
#include "TSM/TuffChorus.h"
#include "TSSystem/TSCommon.h"
#include "TSSystem/TSGame.h"

namespace TSM {

namespace {

// Turns a creature's sound requests into sounds, filtering them by scene, by kind and by how far a
// counter has run. A request is recorded, may be dropped in a cut scene, has its id converted, and
// is refused while the voice gate is too low. It then goes to the owned sound object or to the
// effect manager. The per-frame update advances the gate and the walk counter, and offers a
// walking creature to the game scene's chorus. An id of -1 means no sound, and a gate of -1 means
// no gate.
constexpr const char* kFile = "src/TSM/TSMTuff";
// Gate frames of the plain, voice and partner forms.
constexpr std::int32_t kPlainGate = 90;

struct Remap {
  std::uint32_t id;
  std::uint32_t bulb;
};

// Searched by id from the front. Two ids may share one target: 10295 and 10312 both become 10349.
constexpr Remap kBulbRemaps[] = {
    {10240, 10340}, {10241, 10341}, {10242, 10347}, {10243, 10342}, {10246, 10355}, {10249, 10343},
    {10251, 10350}, {10256, 10346}, {10273, 10351}, {10274, 10361}, {10284, 10352}, {10285, 10353},
    {10286, 10354}, {10287, 10348}, {10295, 10349}, {10309, 10344}, {10310, 10345}, {10312, 10349},
    {10319, 10360}, {10321, 10356}, {10322, 10357}, {10323, 10358}, {10324, 10359}, {10362, 10363},
};

// Ids that a bulb kind plays unchanged. They are looked up only after the table has no match, and
// the range takes in both 10275 and 10283.
bool keptByBulb(std::uint32_t id) {
  switch (id) {
    case 10245:
    case 10247:
    case 10248:
    case 10257:
    case 10291:
    case 10317:
      return true;
    default:
      return id >= 10275 && id <= 10283;
  }
}

}  // namespace

// Calls back into the owning Tuff, so its counters advance as part of the object's own update.
void TuffObj::update() {
  CreatureObj::update();
  mTuff->update();
}

Tuff::Tuff(Game::Creature* owner) : mOwner(owner) {
  if (owner != nullptr && ObjMgr::sInstance != nullptr) mObject = new TuffObj(owner, this);
}

Tuff::~Tuff() { delete mObject; }

// With an object, the counters are left to TuffObj::update. Calling update() here as well would
// count the frame twice.
void Tuff::frameUpdate() {
  ++mFrames;
  if (mObject != nullptr) {
    mObject->frameUpdate();
  } else {
    update();
  }
}

void Tuff::update() {
  if (mVoiceGate != -1) ++mVoiceGate;
  if (!isChorusWalking()) {
    mWalkCounter = -1;
    return;
  }
  // The first walking frame gives 0, the next 1, and any frame without walking returns it to -1.
  // tryVoice compares this count with its threshold, so a pause starts the wait again.
  mWalkCounter = mWalkCounter == -1 ? 0 : mWalkCounter + 1;
  if (!hasCurrentSoundScene()) return;
  SceneBase* scene = getCurrentScene();
  if (scene == nullptr || !scene->isGameScene()) return;
  // The cast relies on the isGameScene test just above.
  TuffChorus* chorus = static_cast<Scene_Game*>(scene)->mChorus;
  TS_ASSERT(kFile, chorus != nullptr);
  if (chorus != nullptr) chorus->tryVoice(this);
}

// For example 10240 becomes 10340, 10276 stays 10276, and 10244, in neither list, gives -1 and is
// silent.
std::int32_t Tuff::convertBulbSoundId(std::uint32_t id) {
  for (const Remap& r : kBulbRemaps) {
    if (r.id == id) return static_cast<std::int32_t>(r.bulb);
  }
  return keptByBulb(id) ? static_cast<std::int32_t>(id) : -1;
}

std::int32_t Tuff::convertSoundId(std::uint32_t id) {
  return isBulbKind() ? convertBulbSoundId(id) : static_cast<std::int32_t>(id);
}

bool Tuff::droppedNow(std::uint32_t id) {
  if (id != kDroppedInCutScenes || !hasCurrentSoundScene()) return false;
  SceneBase* deepest = getDeepestScene();
  return deepest != nullptr && deepest->isDemoScene();
}

QAISound* Tuff::startSound(std::uint32_t id, std::int32_t minGate, std::uint32_t argument) {
  // Recorded before any test, so refused requests are recorded too.
  record(static_cast<int>(id), minGate, -1, nullptr);
  if (droppedNow(id)) return nullptr;
  const std::int32_t remapped = convertSoundId(id);
  if (remapped == -1) return nullptr;
  // With the gate at 30 a minGate of 90 refuses the sound; from 90 on it passes. A gate of -1
  // refuses nothing.
  if (mVoiceGate != -1 && mVoiceGate < minGate) return nullptr;
  mLastStarted = remapped;
  return mObject != nullptr ? mObject->play(static_cast<std::uint32_t>(remapped), argument) : nullptr;
}

void Tuff::startSoundWith(Game::Creature* partner, int id, int) {
  startSound(static_cast<std::uint32_t>(id), kPlainGate, 0);
  // The partner is stored even when the sound was refused.
  mLastPartner = partner;
}

QAISound* Tuff::startSpacedSound(std::uint32_t id, int guard, std::int32_t minGate, std::uint32_t argument) {
  record(static_cast<int>(id), minGate, guard, nullptr);
  if (droppedNow(id)) return nullptr;
  if (mVoiceGate != -1 && mVoiceGate < minGate) return nullptr;
  // Passes the raw id, because startSeMgrSound converts it. Converting here as well would turn
  // 10240 into 10340 and then into -1, silencing a bulb kind.
  return startSeMgrSound(this, id, guard, argument);
}

bool Tuff::isBulbKind() {
  auto* tuff = dynamic_cast<Game::Tuff*>(mOwner);
  return tuff != nullptr && tuff->mColourKind == kBulbColour;
}

bool Tuff::isChorusWalking() {
  auto* tuff = dynamic_cast<Game::Tuff*>(mOwner);
  return tuff != nullptr && tuff->isWalking();
}

int Tuff::getVoiceNumber() {
  auto* tuff = dynamic_cast<Game::Tuff*>(mOwner);
  return tuff != nullptr ? tuff->getStateID() : -1;
}

// Applies only the id conversion: no record, cut-scene drop or voice gate. The chorus starts its
// phrases through here.
QAISound* startSoundRemapped(Tuff* tuff, std::uint32_t id, std::uint32_t argument) {
  if (tuff == nullptr) return nullptr;
  const std::int32_t remapped = tuff->convertSoundId(id);
  if (remapped == -1) return nullptr;
  tuff->mLastStarted = remapped;
  return tuff->mObject != nullptr ? tuff->mObject->play(static_cast<std::uint32_t>(remapped), argument) : nullptr;
}

QAISound* startSeMgrSound(Tuff* tuff, std::uint32_t id, int guard, std::uint32_t argument) {
  if (tuff == nullptr) return nullptr;
  const std::int32_t remapped = tuff->convertSoundId(id);
  if (remapped == -1) return nullptr;
  tuff->mLastStarted = remapped;
  TSGame::SeMgr* effects = TSGame::SeMgr::sInstance;
  if (effects == nullptr || tuff->mObject == nullptr) return nullptr;
  return effects->startWithGuard(guard, static_cast<std::uint32_t>(remapped), tuff->mObject->getHolder(), argument);
}

}  // namespace TSM
