// The in-game scenes' environment sounds: the choice by scene kind and
// floor, the ambience grid and its nearest-three selector, and the drones.
#include "TSM/GameEnvSe.h"

#include <cstring>

#include "Game/Navi.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SysIF.h"
#include "musl_math.h"

namespace TSM {

namespace {

constexpr const char* kFile = "src/TSM/TSMGameEnvSe";
constexpr float kPanSpeed = 0.0018554f;
constexpr float kSurroundSpeed = 0.0008554f;
constexpr float kDroneFloor = 0.28f;

// Distances and peak volume for a set of sources: silent up to silent, rising to max at fullFrom,
// level until fullUntil, then falling to nothing at far. The selector value goes to the selector's
// mInner.
struct Shape {
  float far, silent, fullFrom, fullUntil, max, selector;
};
constexpr Shape kSetA{1500.0f, 479.0f, 707.0f, 808.0f, 1.0f, 479.0f};
constexpr Shape kSetB{1500.0f, 379.0f, 579.0f, 1031.0f, 0.9f, 379.0f};
constexpr Shape kSetC{1500.0f, 379.0f, 479.0f, 1131.0f, 1.0f, 379.0f};

constexpr std::uint32_t kChallengeIds[] = {16406, 16408, 16410, 16412, 16414, 16407, 16409, 16411, 16413, 16415};
// One row per cave floor index, with the last row serving index 11 and above. A 0 is an empty
// place that perspectiveSet skips, so the first two floors have two sources.
constexpr std::uint32_t kCaveFloorIds[12][3] = {
    {16408, 16410, 0},     {16409, 16411, 0},     {16408, 16411, 16412}, {16410, 16413, 16406},
    {16412, 16407, 16414}, {16406, 16415, 16416}, {16414, 16417, 16426}, {16416, 16427, 16418},
    {16426, 16419, 16424}, {16418, 16425, 16422}, {16425, 16423, 16420}, {16425, 16423, 16421},
};

Game::Navi* activeCaptain() { return Game::naviMgr != nullptr ? Game::naviMgr->getActiveNavi() : nullptr; }

float horizontal(const float p[3], const Vector3f& q) {
  // Height is left out, so a captain on a slope or in the air hears the ambience by ground
  // distance alone.
  const float dx = p[0] - q.x;
  const float dz = p[2] - q.z;
  return musl_sqrtf(dx * dx + dz * dz);
}

Scene_Game* currentGameScene() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  // The cast yields null both without a current scene and when that scene is not a Scene_Game.
  return dynamic_cast<Scene_Game*>(scenes != nullptr ? scenes->getCurrentScene() : nullptr);
}

TSSystem::EnvSeList* perspectiveSet(Scene_Game& scene, EnvSeObjBuilder& builder, const Shape& shape,
                                    const std::uint32_t* ids, int count) {
  auto* list = new TSSystem::EnvSeList();
  auto* selector = new PerspectiveSelector(list);
  selector->mInner = shape.selector;
  // The scene takes over the selector and deletes it in its destructor. The selector keeps a
  // pointer to the list made above.
  scene.mSelector = selector;
  for (int i = 0; i < count; ++i) {
    if (ids[i] != 0) builder.appendId(ids[i]);
  }
  // onNewEnvSe copies these values from the builder into a source, so they have to be set before
  // build.
  builder.mFarLimit = shape.far;
  builder.mSilentInside = shape.silent;
  builder.mFullFrom = shape.fullFrom;
  builder.mFullUntil = shape.fullUntil;
  builder.mMaxVolume = shape.max;
  builder.build(1.0f, list);
  return list;
}

void groundSources(TSSystem::EnvSeList* list) {
  for (TSSystem::EnvSeBase* s = list->first(); s != nullptr; s = s->mNext) {
    // newEnvSe places sources 400 above the captain; here they come down to his height. The tag is
    // checked first because the list may hold other types, for which the cast would be wrong.
    if (s->getTag() == EnvSe_Perspective_AvoidY::kTag) static_cast<EnvSe_Perspective_AvoidY*>(s)->mHeightOffset = 0.0f;
  }
}

Env_Pollutin* drone(std::uint32_t id, float pan, float surround) {
  auto* d = new Env_Pollutin(id, 1.0f, pan, surround, kPanSpeed, kSurroundSpeed);
  // A floor of 1 means no ducking, and Env_Pollutin::startSound then leaves early.
  // initEnvironmentSe lowers it for the drones of a finished list.
  d->mFloor = 1.0f;
  return d;
}

void addPollution(TSSystem::EnvSeList* list) {
  // The two drones start at opposite ends of both pan and surround, which keeps them apart as they
  // move at equal speeds.
  list->append(drone(12409, 0.0f, 1.0f));
  list->append(drone(12410, 1.0f, 0.0f));
}

}  // namespace

void PerspectiveSelector::update() {
  Game::Navi* captain = activeCaptain();
  // Without a captain the previous choice stands; it is cleared only once there is a position to
  // measure from.
  if (captain == nullptr || mSlotCount == 0) return;
  for (int j = 0; j < kSlots; ++j) {
    mChosen[j] = nullptr;
    // The starting distance is also a limit: a source 10000 or more away is not chosen, and its
    // slot stays null.
    mDistances[j] = 10000.0f;
  }
  if (mList == nullptr || mList->first() == nullptr) return;
  const Vector3f at = captain->getPosition();
  for (int j = 0; j < kSlots && j < mSlotCount; ++j) {
    // Each pass finds the nearest source not taken by an earlier pass, so the slots end up sorted.
    // Distances 500, 300 and 900 fill them as 300, 500, 900.
    for (TSSystem::EnvSeBase* s = mList->first(); s != nullptr; s = s->mNext) {
      if (s->getTag() != EnvSe_Perspective_AvoidY::kTag) continue;
      bool taken = false;
      for (int k = 0; k < j; ++k) taken = taken || mChosen[k] == s;
      if (taken) continue;
      const float d = horizontal(static_cast<TSGame::EnvSe_Perspective*>(s)->mPosition, at);
      if (d < mDistances[j]) {
        mDistances[j] = d;
        mChosen[j] = s;
      }
    }
  }
}

bool PerspectiveSelector::isChosen(const TSSystem::EnvSeBase* source) const {
  for (const TSSystem::EnvSeBase* c : mChosen) {
    // An empty slot is skipped, so a null source never counts as chosen.
    if (c != nullptr && c == source) return true;
  }
  return false;
}

float EnvSe_Perspective_AvoidY::volumeAt(float d) const {
  // With far 1500, silent 479, full from 707 until 808 and max 1, a distance of 593 is halfway up
  // and gives 0.5, and 1154 is halfway down and also gives 0.5. Clamping keeps the result at 0
  // below 479 and beyond 1500.
  if (d < mFullFrom) return QAInter::mapRange(d, mSilentInside, mFullFrom, 0.0f, mMaxVolume, true);
  if (d < mFullUntil) return mMaxVolume;
  return QAInter::mapRange(d, mFullUntil, mFarLimit, mMaxVolume, 0.0f, true);
}

QAISound* EnvSe_Perspective_AvoidY::startSound() {
  Game::Navi* captain = activeCaptain();
  Scene_Game* scene = currentGameScene();
  if (captain == nullptr || scene == nullptr || scene->mSelector == nullptr || !scene->mSelector->isChosen(this)) {
    // A source that is not chosen starts nothing and keeps its position and volume. One that is
    // already sounding still returns its handle.
    return mHandle;
  }
  const Vector3f at = captain->getPosition();
  // The height follows the captain on each call, so only horizontal movement changes the distance.
  mPosition[1] = at.y + mHeightOffset;
  const float d = horizontal(mPosition, at);
  if (mHandle == nullptr && TSSystem::SysIF::sInstance != nullptr) {
    const std::uint8_t listener = listenerFor(Vec{mPosition[0], mPosition[1], mPosition[2]});
    TSSystem::SysIF::sInstance->startSound(mSoundId, &mHandle, mPosition, 0, listener);
  }
  if (mHandle != nullptr) mHandle->mPosition = mPosition;
  mVolume = volumeAt(d);
  return mHandle;
}

float Env_Pollutin::duckedVolume(float bossVolume) const {
  // Falls in a straight line from 1 with silent boss music to mFloor at full volume: a floor of
  // 0.28 and a boss volume of 0.5 give 0.64.
  return QAInter::mapRange(bossVolume, 0.0f, 1.0f, 1.0f, mFloor, false);
}

QAISound* Env_Pollutin::startSound() {
  QAISound* sound = EnvSeBase::startSound();
  // Reset on each call, so ducking is worked out anew and does not build up from one call to the
  // next.
  mVolume = 1.0f;
  if (mFloor == 1.0f) return sound;
  TS_ASSERT(kFile, mFloor < 1.0f);
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* current = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  TSSystem::JumpBgmSeq* boss = TSGame::getBossBgm(current);
  QAISound* music = boss != nullptr ? boss->getSound() : nullptr;
  // Audible boss music decides alone; the second sequence is looked at only when this test fails.
  if (music != nullptr && music->getVolume(0) > 0.0f) {
    mVolume = duckedVolume(music->getVolume(0));
    return sound;
  }
  TSSystem::SeqBase* second = current != nullptr ? current->getSeqMgr().getSeq(1) : nullptr;
  if (second != nullptr && second->getSound() != nullptr && second->getName() != nullptr &&
      std::strcmp(second->getName(), "kuro_post.bms") == 0) {
    // Here the volume drops straight to the floor, without scaling by how loud the sequence is.
    mVolume = mFloor;
  }
  return sound;
}

void EnvSeObjBuilder::onNewEnvSe(TSSystem::EnvSeBase* envSe) {
  // The cast relies on newEnvSe below, which makes exactly this type.
  auto* source = static_cast<EnvSe_Perspective_AvoidY*>(envSe);
  source->mFarLimit = mFarLimit;
  source->mSilentInside = mSilentInside;
  source->mFullFrom = mFullFrom;
  source->mFullUntil = mFullUntil;
  source->mMaxVolume = mMaxVolume;
}

TSSystem::EnvSeBase* EnvSeObjBuilder::newEnvSe(std::uint32_t soundId, float volume, const float position[3]) {
  auto* source = new EnvSe_Perspective_AvoidY(soundId, volume, position);
  if (source != nullptr) source->mHeightOffset = 400.0f;
  return source;
}

void SceneMgr::initEnvironmentSe(Scene_Game& scene) {
  TS_ASSERT(kFile, TSSystem::SceneMgr::sInstance != nullptr);
  const TSGame::SceneInfo* info = scene.getSceneInfo();
  EnvSeObjBuilder builder(info->mMapBox);
  TSSystem::EnvSeList* list = nullptr;
  const int kind = info->mKind;
  // The order of these tests matters: kind 6 gets its set even with the two-player flag, while a
  // two-player cave floor leaves here with no list at all.
  if (kind == 6) {
    list = perspectiveSet(scene, builder, kSetA, kChallengeIds, 10);
    groundSources(list);
    addPollution(list);
  } else if (info->getFlag(TSGame::SceneInfo::kTwoPlayer)) {
    return;
  } else if (info->isCaveFloor()) {
    const int floor = static_cast<const TSGame::CaveFloorInfo*>(info)->mFloorIndex;
    // Indexes past the table use its last row, so floor 15 sounds like floor 11.
    const std::uint32_t* ids = kCaveFloorIds[floor < 11 ? floor : 11];
    list = perspectiveSet(scene, builder, kSetA, ids, 3);
    groundSources(list);
    addPollution(list);
  } else {
    switch (kind) {
      case 1:
      case 20: {
        list = new TSSystem::EnvSeList();
        // The same sound twice, starting at opposite pans and each with a different direction flag
        // cleared, so the pair does not move in step.
        auto* first = new TSGame::EnvSe_AutoPan(16429, 1.0f, 0.0f, 0.5f, kPanSpeed, kSurroundSpeed);
        first->mSurroundRising = 0;
        auto* second = new TSGame::EnvSe_AutoPan(16429, 1.0f, 1.0f, 0.5f, kPanSpeed, kSurroundSpeed);
        second->mPanRising = 0;
        list->append(first);
        list->append(second);
        break;
      }
      case 2: {
        static constexpr std::uint32_t ids[] = {16439, 16440, 16441};
        list = perspectiveSet(scene, builder, kSetB, ids, 3);
        break;
      }
      case 3: {
        static constexpr std::uint32_t ids[] = {16431, 16435, 16437, 16432, 16436, 16438};
        list = perspectiveSet(scene, builder, kSetA, ids, 6);
        break;
      }
      case 4: {
        static constexpr std::uint32_t ids[] = {16442, 16443, 16442, 16444};
        list = perspectiveSet(scene, builder, kSetC, ids, 4);
        break;
      }
      // Other kinds have no ambience. The scene's mEnvList is not set here, which is why
      // Scene_Game tests it before use.
      default: return;
    }
  }
  // The paths without a list have returned by now, so list is not null. Only the kind 6 and cave
  // lists contain drones; in the others this loop changes nothing.
  for (TSSystem::EnvSeBase* s = list->first(); s != nullptr; s = s->mNext) {
    if (s->getTag() == Env_Pollutin::kTag && (s->mSoundId == 12409 || s->mSoundId == 12410)) {
      static_cast<Env_Pollutin*>(s)->mFloor = kDroneFloor;
    }
  }
  scene.setEnvSeList(list);
}

}  // namespace TSM
