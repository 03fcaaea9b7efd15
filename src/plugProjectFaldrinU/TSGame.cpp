// The effect manager, the sound-data archives, the sound categories, the
// listener cameras' volumes and the scene information.
#include "TSSystem/TSGame.h"

#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAIObject.h"

#include <cstring>

#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "TSSystem/SysIF.h"

namespace TSGame {

namespace {

// Decides whether, in which variant and how loudly game sounds play, and finds the music that game
// code steers. Starts through SeMgr pass a repeat guard, which frameWork() counts down once per
// sound step, or pick a random variant for message effects. Distance curves and camera volumes
// share one clamped interpolation. The music helpers look up the current scene on each call and
// keep no pointer. SeMgr and the category manager register themselves on construction, and
// SysFactory depends on that.
constexpr const char* kFile = "src/plugProjectFaldrinU/TSGame";
constexpr const char* kHeader = "include/TSSystem/TSGame";

// Interpolates and clamps to the two end values, whichever is larger, so x outside the range
// cannot overshoot. For example, x = 360 between 120 and 600, with y from 1.0 to 0.5, gives 0.75.
// x0 and x1 must differ, as their difference is the divisor.
float linear(float x, float x0, float x1, float y0, float y1) {
  float y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  const float lo = y0 < y1 ? y0 : y1;
  const float hi = y0 < y1 ? y1 : y0;
  if (y < lo) y = lo;
  if (y > hi) y = hi;
  return y;
}

}  // namespace

SeMgr* SeMgr::sInstance = nullptr;

namespace {

// Base and range are paired by index, and the constructor copies them into the guards. Both count
// calls of frame().
constexpr std::uint16_t kGuardBase[SeMgr::kGuards] = {0, 9, 0, 20, 20, 0, 2, 4};
constexpr std::uint16_t kGuardRange[SeMgr::kGuards] = {3, 9, 5, 9, 20, 2, 5, 10};

}  // namespace

// The id is forgotten on the call after the counter has passed the wait. With mWait = 2, three
// calls raise mSincePlay to 3 and the fourth resets mLastId to -1.
void RepeatGuard::frame() {
  if (mWait < mSincePlay) {
    mLastId = -1;
  } else if (mLastId != -1) {
    ++mSincePlay;
  }
}

void RepeatGuard::record(std::uint32_t id) {
  mSincePlay = 0;
  mLastId = static_cast<std::int32_t>(id);
  // The fraction is cut off. Guard 1 has base 9 and range 9, so a random value of 0.5 gives 13.5
  // and a wait of 13.
  mWait = static_cast<std::uint16_t>(static_cast<float>(mBase) + QAInter::random01() * static_cast<float>(mRange));
}

SeMgr::SeMgr() {
  sInstance = this;
  for (int i = 0; i < kGuards; ++i) {
    mGuards[i].mBase = kGuardBase[i];
    mGuards[i].mRange = kGuardRange[i];
  }
}

SeMgr::~SeMgr() {
  if (sInstance == this) sInstance = nullptr;
}

void SeMgr::frameWork() {
  for (RepeatGuard& guard : mGuards) guard.frame();
}

QAISound* SeMgr::startWithGuard(int guard, std::uint32_t id, QAInter::ObjectBase* object, std::uint32_t extra) {
  TS_ASSERT(kFile, guard >= 0 && guard < kGuards && object != nullptr);
  if (guard < 0 || guard >= kGuards || object == nullptr) return nullptr;
  RepeatGuard& g = mGuards[guard];
  if (!g.isFree()) return nullptr;
  QAISound* sound = object->startSound(id, extra);
  // Recorded even if the object returned no sound, so a failed start holds the guard as well.
  g.record(id);
  return sound;
}

QAISound* SeMgr::startSystemWithGuard(int guard, std::uint32_t id, std::uint32_t info) {
  TS_ASSERT(kFile, guard >= 0 && guard < kGuards);
  if (guard < 0 || guard >= kGuards) return nullptr;
  RepeatGuard& g = mGuards[guard];
  if (!g.isFree()) return nullptr;
  QAISound** slot = &g.mHandles[g.mNextHandle];
  // Flips between 0 and 1, so the previous sound keeps its handle while the next one starts in the
  // other slot.
  g.mNextHandle = static_cast<std::uint8_t>(g.mNextHandle ^ 1);
  if (TSSystem::SysIF* sound = TSSystem::SysIF::sInstance) sound->startSoundWithHandle(id, slot, info);
  g.record(id);
  return *slot;
}

std::uint32_t SeMgr::chooseVariant(std::uint32_t id, int n, float c) {
  const float r = QAInter::random01();
  if (c == -1.0f) {
    TS_ASSERT(kFile, n >= 2);
    const int index = static_cast<int>(r * static_cast<float>(n));
    TS_ASSERT(kFile, index < n);
    return id + static_cast<std::uint32_t>(index < n ? index : n - 1);
  }
  TS_ASSERT(kFile, c >= 0.0f && n >= 2);
  float d = r - c;
  if (d < 0.0f) return id;
  for (int k = 1; k < n; ++k) {
    d -= (1.0f - c) / static_cast<float>(n - 1);
    if (d < 0.0f) return id + static_cast<std::uint32_t>(k);
  }
  // Reached when the shares do not bring d below zero, as can happen with r at or very near 1.
  Sys::panic(kFile, __LINE__, "T2Assert");
  return id;
}

void SeMgr::playMessageSe(std::uint32_t id, bool strong) {
  int variants = 0;
  float chance = -1.0f;
  switch (id) {
    case kFirstCharacter: variants = 10; break;
    case kWaitBegin: variants = 15; break;
    case kNextCharacter:
      // Half of the calls that are not strong end here, before any state changes, so
      // mLastMessageSe still names the earlier effect.
      if (!strong && QAInter::random01() >= 0.5f) return;
      variants = 15;
      // A chance of 0 leaves out the id itself, so the choice falls on the 14 ids after it.
      chance = 0.0f;
      break;
    default: return;
  }
  mLastMessageSe = id;
  mFirstVariantChance = chance;
  const std::uint32_t variant = chooseVariant(id, variants, mFirstVariantChance);
  // Back to the value that means equal chances; the field holds another value only during the
  // choice above.
  mFirstVariantChance = -1.0f;
  // All message effects share one handle, which is how stopMessageSe() reaches the latest one.
  if (TSSystem::SysIF* sound = TSSystem::SysIF::sInstance) sound->startSoundWithHandle(variant, &mMessageSe, 0);
}

void SeMgr::stopMessageSe() {
  mLastMessageSe = 0;
  if (mMessageSe != nullptr) mMessageSe->stop(0);
}

namespace SoundTable {

void DistanceCurve::set(float volume, float nearDistance, float nearVolume, float farDistance, float mode7Near) {
  mVolume = volume;
  mNearDistance = nearDistance;
  mNearVolume = nearVolume;
  mFarDistance = farDistance;
  mMode7Near = mode7Near;
}

// Full volume below 120, a first slope down to mNearVolume at distance n, a second slope down to
// silence at mFarDistance. The mode only moves n. With near 700, near volume 0.18 and far 2600,
// mode 0 at 1650 is halfway down the second slope and gives 0.09.
float DistanceCurve::getVolume(float d, std::uint8_t mode) const {
  if (mDisabled != 0) return 0.0f;
  float n;
  switch (mode) {
    case 0:
    case 1:
    case 2: n = mNearDistance; break;
    case 3: n = mNearDistance * 2.0f; break;
    // With n at 0 the first slope is never entered, so the volume drops at 120 from full straight
    // onto the second slope.
    case 4: n = 0.0f; break;
    case 5: n = mNearDistance * 0.5f; break;
    case 6: n = mNearDistance * 0.25f; break;
    case 7: n = mMode7Near; break;
    default:
      Sys::panic(kFile, __LINE__, "T2Assert");
      return 0.0f;
  }
  constexpr float kNearLimit = 120.0f;
  if (d < kNearLimit) return mVolume;
  if (d < n) return linear(d, kNearLimit, n, mVolume, mNearVolume);
  if (d < mFarDistance) return linear(d, n, mFarDistance, mNearVolume, 0.0f);
  return 0.0f;
}

CategoryMgr::CategoryMgr() {
  registerInstance(this);
  for (int i = 0; i < kCategories; ++i) {
    mCurves[i] = new DistanceCurve();
    // Must follow the allocation, since initCategory() fills in an existing curve.
    initCategory(i);
  }
}

void CategoryMgr::initCategory(int index) {
  TS_ASSERT(kFile, index >= 0 && index <= 5);
  if (index < 0 || index > 5) return;
  DistanceCurve* curve = mCurves[index];
  TS_ASSERT(kFile, curve != nullptr);
  if (curve == nullptr) return;
  // Category 4 carries to 4012.5 instead of 2600. Through handCategoriesToKit() this can also set
  // the kit's maximum distance.
  if (index == 4) {
    curve->set(1.0f, 684.0f, 0.197f, 4012.5f, 200.0f);
  } else {
    curve->set(1.0f, 700.0f, 0.18f, 2600.0f, 200.0f);
  }
  curve->mInUse = 0;
  curve->mDisabled = 0;
}

// Returns null for an index out of range, after the assert; getVolume() turns that into 0.
DistanceCurve* CategoryMgr::getCurve(int index) const {
  DistanceCurve* curve = index >= 0 && index < kCategories ? mCurves[index] : nullptr;
  TS_ASSERT(kHeader, curve != nullptr);
  return curve;
}

float CategoryMgr::getVolume(int index) const {
  const DistanceCurve* curve = getCurve(index);
  return curve != nullptr ? curve->mVolume : 0.0f;
}

}  // namespace SoundTable

CameraMgr::CameraMgr() = default;

void CameraMgr::update(std::uint32_t camera, float distance) {
  TS_ASSERT(kFile, camera <= 1);
  if (camera > 1) return;
  mDistVol[camera] = calcDistVol(distance);
  mSecondFactor[camera] = 1.0f;
}

// Three joined slopes over four points, so mDistances must rise strictly. The clamp in linear()
// holds mVolumes[0] before the first point and mVolumes[3] beyond the last.
float CameraMgr::calcDistVol(float d) const {
  if (d <= mDistances[1]) return linear(d, mDistances[0], mDistances[1], mVolumes[0], mVolumes[1]);
  if (d <= mDistances[2]) return linear(d, mDistances[1], mDistances[2], mVolumes[1], mVolumes[2]);
  return linear(d, mDistances[2], mDistances[3], mVolumes[2], mVolumes[3]);
}

float CameraMgr::getDistVol(std::uint32_t camera) const {
  TS_ASSERT(kFile, camera <= 1);
  return camera <= 1 ? mDistVol[camera] : 0.0f;
}

float CameraMgr::getBgmVolFactor(std::uint32_t camera) const {
  TS_ASSERT(kFile, camera <= 1);
  // A camera out of range gets the neutral factor 1.0 here, while getDistVol() gives it 0.
  return camera <= 1 && mDimmed[camera] != 0 ? mDimmedFactor : 1.0f;
}

void CameraMgr::setDimmed(std::uint32_t camera, bool dimmed) {
  TS_ASSERT(kFile, camera <= 1);
  if (camera <= 1) mDimmed[camera] = dimmed ? 1 : 0;
}

// The copy is made with new and belongs to the caller. CaveFloorInfo has its own version so that
// its cave fields are copied too.
SceneInfo* SceneInfo::clone() const { return new SceneInfo(*this); }

void SceneInfo::setFlag(int value, int bit) {
  if (value != 0 && value != 1) {
    Sys::panic(kFile, __LINE__, "flagは0 or1です");
    return;
  }
  // The mask is cut to 16 bits, so bit must be 0 to 15. Clearing bit 2 of 0b0101 leaves 0b0001.
  const auto mask = static_cast<std::uint16_t>(1u << bit);
  mFlags = static_cast<std::uint16_t>(value != 0 ? (mFlags | mask) : (mFlags & ~mask));
}

void SceneInfo::applyListeners() const {
  QAIBasic* kit = TSSystem::SysIF::sInstance;
  if (kit == nullptr) return;
  // Capped at two whatever the count says, matching the listener count the factory gives the kit.
  for (std::uint32_t i = 0; i < mListenerCount && i < 2; ++i) {
    kit->setListener(mPositions[i], mSeconds[i], mMatrices[i], i);
  }
}

SceneInfo* CaveFloorInfo::clone() const { return new CaveFloorInfo(*this); }

int CaveFloorInfo::getCaveRow() const {
  if (mCaveId == 0x74657374u) return 0;  // "test"
  // The top byte is the first character of the id, and '1' is row 0: a first character of '3'
  // gives row 2. "test" needs its own case because 't' would give 67. A character below '1' gives
  // a negative row.
  return static_cast<int>(mCaveId >> 24) - '1';
}

TSSystem::DirectedBgm* getMainDirectedBgm() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  if (scene == nullptr) return nullptr;
  TSSystem::SeqBase* main = scene->getSeqMgr().getFirstSeq();
  if (main == nullptr) return nullptr;
  const std::int32_t type = main->getSeqType();
  // The cast has no run-time check; this type test is what makes it valid. Other music yields
  // null.
  return type == 2 || type == 3 || type == 4 ? static_cast<TSSystem::DirectedBgm*>(main) : nullptr;
}

// For callers that require directed music: a missing scene or music of another type is reported,
// where getMainDirectedBgm() just returns null.
TSSystem::DirectedBgm* getMainDirectedBgmChecked() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  if (scenes == nullptr || scenes->getCurrentScene() == nullptr) {
    Sys::panic(kFile, __LINE__, "get sound scene at\ninvalid timming\n");
    return nullptr;
  }
  TSSystem::DirectedBgm* music = getMainDirectedBgm();
  TS_ASSERT(kFile, music != nullptr);
  return music;
}

void setMainBgmSwing(bool on) {
  TSSystem::DirectedBgm* music = getMainDirectedBgm();
  if (music != nullptr && music->getRootTrack() != nullptr) music->getRootTrack()->setSwing(on);
}

void setMainBgmActiveNavi(std::uint8_t index) {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  TSSystem::SeqBase* main = scene != nullptr ? scene->getSeqMgr().getFirstSeq() : nullptr;
  // Set on the first sequence of any type, unlike the swing setting, which needs directed music
  // with a root track.
  if (main != nullptr) main->mActiveNavi = index;
}

TSSystem::JumpBgmSeq* getBossBgm(TSSystem::Scene* scene) {
  if (scene == nullptr) return nullptr;
  TSSystem::SeqBase* seq = scene->getSeqMgr().getSeq(1);
  if (seq == nullptr || seq->getSeqType() != 4 || seq->getName() == nullptr) return nullptr;
  // Both names are compared exactly, so a new boss tune must be added here to be recognised. The
  // type and null tests above come first because the cast and strcmp() depend on them.
  const bool boss = std::strcmp(seq->getName(), "m_boss.bms") == 0 || std::strcmp(seq->getName(), "l_boss.bms") == 0;
  return boss ? static_cast<TSSystem::JumpBgmSeq*>(seq) : nullptr;
}

}  // namespace TSGame

namespace TSSystem {

template <typename Tag>
bool ArcMgr<Tag>::mount(const char* path, int mode, QKRHeap* heap) {
  mArchive = QKRArchive::mount(path, static_cast<QKRArchive::MountMode>(mode), heap, 1);
  return mArchive != nullptr;
}

// The body of mount() is visible only in this file, so each archive tag needs its own
// instantiation here, or its users will not link.
template class ArcMgr<TSGame::BASARC>;
template class ArcMgr<TSAutoBgm::CONDUCTORARC>;

}  // namespace TSSystem
