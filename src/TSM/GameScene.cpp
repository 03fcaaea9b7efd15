// The in-game sound scenes: ground, cave and challenge.
#include <cstring>

#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISound.h"
#include "TSM/BossBgmFader.h"
#include "TSM/EnemyBoss.h"
#include "TSM/FarmSe.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Directors.h"
#include "TSM/GameEnvSe.h"
#include "TSM/ObjBase.h"
#include "TSM/Navi.h"
#include "TSM/ObjCalc.h"
#include "TSM/SceneMgr.h"
#include "TSM/TuffChorus.h"
#include "TSSystem/SysIF.h"

namespace TSM {

namespace {

constexpr const char* kFile = "src/TSM/TSMGameScene";
constexpr std::uint32_t kTwinLeft = 14461;
constexpr std::uint32_t kTwinRight = 14462;
constexpr std::uint32_t kDroneA = 12409;
constexpr std::uint32_t kDroneB = 12410;

TSSystem::JumpBgmSeq* bossOf(TSSystem::Scene* scene) { return TSGame::getBossBgm(scene); }

const TSGame::CaveFloorInfo* caveInfo(const TSGame::SceneInfo* info) {
  // The kind of floor is checked before the cast, so null stands for both no info and a scene that
  // is not a cave.
  return info != nullptr && info->isCaveFloor() ? static_cast<const TSGame::CaveFloorInfo*>(info) : nullptr;
}

// The afternoon ids of the hurry-up.
std::uint32_t hurryUpId(std::uint32_t id) {
  // Several daytime ids share one afternoon id, so the change cannot be undone from the result.
  // None of the results is itself a case, so a second pass changes nothing.
  switch (id) {
    case 16431:
    case 16435:
    case 16437: return 16433;
    case 16432:
    case 16436:
    case 16438: return 16434;
    case 16439:
    case 16443: return 16405;
    case 16440:
    case 16441:
    case 16442:
    case 16444: return 16404;
    default: return id;
  }
}

}  // namespace

Scene_Game::Scene_Game(std::uint8_t waveScene, TSGame::SceneInfo* info)
    : Scene_Objects(waveScene, info), mChorus(new TuffChorus()) {}

Scene_Game::~Scene_Game() {
  // The fader goes with the scene.
  delete BossBgmFader::Mgr::sInstance;
  mFader = nullptr;
  // Set before the deletes below, while the sources still exist.
  if (mEnvList != nullptr) mEnvList->setAllMode(TSSystem::EnvSeBase::kFrozen);
  while (mBosses != nullptr) removeBoss(mBosses);
  // The selector holds pointers into the environment list, so it goes before the list.
  delete mSelector;
  delete mEnvList;
  delete mChorus;
  // Its destructor also takes it off the farm manager. It is null when install found no manager or
  // a controller already in place.
  delete mFarmSe;
}

void Scene_Game::setEnvSeList(TSSystem::EnvSeList* list) {
  TS_ASSERT(kFile, list != nullptr);
  // The scene owns the list from here on and deletes it in its destructor.
  if (list != nullptr) mEnvList = list;
}

bool Scene_Game::playsWithoutFader() const {
  const TSGame::SceneInfo* info = getSceneInfo();
  if (info->mKind == 20) return true;
  const TSGame::CaveFloorInfo* cave = caveInfo(info);
  // A cave floor of kind 3 in cave row 3 goes without the fader unless it is a concentration
  // floor; Scene_Cave handles those separately.
  return cave != nullptr && info->mKind == 3 && cave->getCaveRow() == 3 && !cave->isConcentrationFloor();
}

void Scene_Game::initEnvironment() {
  auto* manager = static_cast<SceneMgr*>(TSSystem::SceneMgr::sInstance);
  TS_ASSERT(kFile, manager != nullptr);
  if (manager != nullptr) manager->initEnvironmentSe(*this);
}

void Scene_Game::linkFader() {
  // A null mFader is what later tells startMainSeq and stopMainSeq to handle only the first
  // sequence.
  if (playsWithoutFader()) return;
  TS_ASSERT(kFile, BossBgmFader::Mgr::sInstance != nullptr);
  mFader = BossBgmFader::Mgr::sInstance;
}

void Scene_Game::init() {
  initEnvironment();
  linkFader();
  mFarmSe = FarmSe::install();
}

void Scene_Game::exec() {
  mChorus->update();
  if (mFader != nullptr) mFader->update();
  // Sources ask the selector in startSound whether they are chosen, so the choice is refreshed
  // before the list runs.
  if (mSelector != nullptr) mSelector->update();
  if (mEnvList != nullptr) mEnvList->exec();
  Scene_Objects::exec();
  // -1 means the count has not begun. startMainSeq sets 0, so the first exec after it gives 1.
  if (mSinceStart != -1) ++mSinceStart;
  // A boss may leave the list during its step.
  for (EnemyBoss* b = mBosses; b != nullptr;) {
    // Read before the step because removeBoss clears mNextInScene, which would end the walk early.
    EnemyBoss* next = b->mNextInScene;
    b->stepBattleCountdown();
    b = next;
  }
  // The music dimmed by the one listener camera's own factor.
  ObjCalcBase* calc = ObjCalcBase::get();
  TS_ASSERT(kFile, calc != nullptr);
  // With more than one listener no single camera can set the level, so the music volume is left
  // alone. The check also comes before the cast below, which assumes the single-listener type.
  if (calc == nullptr || !calc->isOneListener()) return;
  const std::uint8_t camera = static_cast<ObjCalc_SingleGame*>(calc)->mListener;
  TS_ASSERT(kFile, camera <= 1);
  const float v = mCameras->getBgmVolFactor(camera <= 1 ? camera : 0);
  TS_ASSERT(kFile, v > 0.0f && v <= 1.0f);
  for (TSSystem::SeqBase* seq = mSeqMgr.getFirstSeq(); seq != nullptr; seq = seq->mNext) {
    if (QAISound* sound = seq->getSound()) sound->setVolume(v, 5, 5);
  }
}

void Scene_Game::startMainSeq() {
  if (mFader != nullptr) {
    for (TSSystem::SeqBase* seq = mSeqMgr.getFirstSeq(); seq != nullptr; seq = seq->mNext) {
      // With a fader all sequences start together and the later ones run muted, ready to be
      // raised. Muting comes after the start because it needs the sound the sequence then holds.
      seq->startSeq();
      // The fader raises the boss music later.
      if (seq != mSeqMgr.getFirstSeq()) {
        if (QAISound* sound = seq->getSound()) sound->setVolume(0.0f, 0, 0);
      }
    }
  } else if (TSSystem::SeqBase* main = mSeqMgr.getFirstSeq()) {
    main->startSeq();
  }
  startObjects();
  if (mEnvList != nullptr) mEnvList->activateAll();
  mSinceStart = 0;
}

void Scene_Game::stopMainSeq(std::uint32_t fadeFrames) {
  // Mirrors startMainSeq: what was started under the fader is all stopped, otherwise just the
  // first sequence.
  if (mFader != nullptr) {
    mSeqMgr.stopAllSeq(fadeFrames);
  } else if (TSSystem::SeqBase* main = mSeqMgr.getFirstSeq()) {
    main->stopSeq(fadeFrames);
  }
  if (mEnvList != nullptr) mEnvList->deactivateAll();
}

void Scene_Game::stopAllSeq(std::uint32_t fadeFrames) {
  if (mEnvList != nullptr) mEnvList->deactivateAll();
  Scene_Objects::stopAllSeq(fadeFrames);
}

void Scene_Game::stopObjectLoops() {
  // The captains' held loops come with their sound objects.
  TS_ASSERT(kFile, mObjMgr != nullptr);
  if (mObjMgr == nullptr) return;
  for (ObjBase* o = mObjMgr->first(); o != nullptr; o = o->mNext) {
    auto* object = static_cast<Creature*>(o);
    // The kind is checked so that only captains lose these two loops; other objects keep theirs.
    if (object->getKind() == Creature::kNavi) {
      object->getHolder()->stopById(10347, 0);
      object->getHolder()->stopById(10242, 0);
    }
  }
}

void Scene_Game::pause(std::int32_t mode, std::int32_t envMode) {
  SceneBase::pause(mode, envMode);
  if (mEnvList != nullptr) {
    mEnvList->setAllMode(static_cast<std::uint8_t>(envMode));
    // Drops a release reserved by unpause, so that pausing again soon after does not let the
    // ambience return.
    mEnvList->cancelPauseOff();
  }
  stopCaptainHeldLoops();
  // Leaves before stopObjectLoops, which asserts that the object list exists.
  if (mObjMgr == nullptr) return;
  stopObjectLoops();
  for (ObjBase* o = mObjMgr->first(); o != nullptr; o = o->mNext) {
    auto* object = static_cast<Creature*>(o);
    if (object->getKind() != Creature::kTuff) continue;
    // Both ends are included, so nine ids are stopped on each such object.
    for (std::uint32_t id = 10366; id <= 10374; ++id) object->getHolder()->stopById(id, 0);
  }
}

void Scene_Game::unpause() {
  SceneBase::unpause();
  // The ambience is not released here, only marked for release; a pause that comes first cancels
  // it.
  if (mEnvList != nullptr) mEnvList->reservePauseOff();
}

void Scene_Game::onDemoBegin() {
  // The loops of the captains and plant creatures stop; the music and the
  // ambience play on.
  if (mObjMgr != nullptr) stopObjectLoops();
  stopCaptainHeldLoops();
  if (mObjMgr == nullptr) return;
  for (ObjBase* o = mObjMgr->first(); o != nullptr; o = o->mNext) {
    auto* object = static_cast<Creature*>(o);
    if (object->getKind() != Creature::kTuff) continue;
    for (std::uint32_t id = 10366; id <= 10374; ++id) object->getHolder()->stopById(id, 0);
  }
}

void Scene_Game::startBossBgm(EnemyBoss* boss, std::int16_t section) {
  if (bossOf(this) == nullptr) return;
  // A request made while a fade is under way is dropped, not kept for later.
  if (mFader != nullptr && mFader->getFadeType() != 0) return;
  if (boss != nullptr) boss->requestBossSection(section);
  if (mFader != nullptr) mFader->mSkip = 1;
}

void Scene_Game::addBoss(EnemyBoss* boss) {
  // The flag keeps a boss from being added twice. Adding the last boss again would link it to
  // itself, and walks over the list would not end.
  if (boss == nullptr || boss->mInScene != 0) return;
  // Walks to the end, so bosses are stepped in the order they were added.
  EnemyBoss** end = &mBosses;
  while (*end != nullptr) end = &(*end)->mNextInScene;
  boss->mNextInScene = nullptr;
  *end = boss;
  boss->mInScene = 1;
}

void Scene_Game::removeBoss(EnemyBoss* boss) {
  if (boss == nullptr || boss->mInScene == 0) return;
  // Walks over the links rather than the bosses, so removing the head needs no case of its own.
  for (EnemyBoss** b = &mBosses; *b != nullptr; b = &(*b)->mNextInScene) {
    if (*b == boss) {
      *b = boss->mNextInScene;
      break;
    }
  }
  // Cleared so that the boss can be added again and keeps no pointer into a list it has left.
  boss->mNextInScene = nullptr;
  boss->mInScene = 0;
}

void Scene_Game::onBossInactive(EnemyBoss* boss) {
  // The fader's list, linked or not: a concert floor keeps it unlinked.
  TSSystem::JumpBgmSeq* music = bossOf(this);
  const BossBgmFader::Mgr* fader = BossBgmFader::Mgr::sInstance;
  // Nothing changes unless some boss is still in battle.
  if (music == nullptr || fader == nullptr || !fader->anyInBattle()) return;
  const std::int16_t jump = music->getCurrentJump();
  // Only jumps 8 and 2 send the music back to section 1; in any other section it plays on.
  if ((jump == 8 || jump == 2) && boss != nullptr) boss->requestBossSection(1);
}

namespace {

// The enemy music of the current scene plays: its battle or its presence
// director is on.
bool enemyMusicOn() {
  // The directors are asked for only with a current scene. A missing director counts as off.
  if (!hasCurrentSoundScene()) return false;
  TSSystem::DirectorBase* battle = getBattleDirector();
  TSSystem::DirectorBase* presence = getPresenceDirector();
  return (battle != nullptr && battle->isOn()) || (presence != nullptr && presence->isOn());
}

}  // namespace

bool Scene_Game::allowRandomVoice() {
  // The draw comes first: every call takes one number.
  if (!(QAInter::random01() < 0.3f)) return false;
  if (enemyMusicOn()) return false;
  TSSystem::JumpBgmSeq* music = bossOf(this);
  // Boss music at jump 0 does not hold voices back, and neither does having none.
  return music == nullptr || music->getCurrentJump() == 0;
}

void Scene_Game::setBgmAndEnvVolume(float volume, int frames, int mode) {
  TSSystem::SeqBase* first = mSeqMgr.getFirstSeq();
  TS_ASSERT(kFile, first != nullptr);
  if (first == nullptr) return;
  if (mode == 1) {
    // Mode 1 ignores both volume and frames. Values other than 0 and 1 do nothing.
    stopAllSeq(60);
  } else if (mode == 0) {
    const auto f = static_cast<std::uint32_t>(frames < 0 ? 0 : frames);
    // Fading to silence takes the given frames, any other volume three times as long: with 30
    // frames, volume 0 takes 30 and volume 0.5 takes 90. Negative frames count as 0 for the music.
    if (QAISound* sound = first->getSound()) sound->setVolume(volume, volume == 0.0f ? f : 3 * f, 2);
    if (mEnvList != nullptr) mEnvList->setPendingAll(volume, frames, 2);
  }
}

void Scene_Game::startHurryUp(std::int16_t section) {
  TSSystem::SeqBase* first = mSeqMgr.getFirstSeq();
  TS_ASSERT(kFile, first != nullptr && first->getSeqType() == 4);
  // Type 4 is required because the cast below is unchecked.
  if (first == nullptr || first->getSeqType() != 4) return;
  static_cast<TSSystem::JumpBgmSeq*>(first)->requestJumpB(section);
  if (mEnvList == nullptr) return;
  // EnvSe_Perspective_AvoidY reads the id only while it holds no handle, so a sounding source
  // keeps its old sound until it is started again.
  for (TSSystem::EnvSeBase* s = mEnvList->first(); s != nullptr; s = s->mNext) s->mSoundId = hurryUpId(s->mSoundId);
  mEnvList->setPendingAll(0.0f, 0, 2);
}

void Scene_Game::swapAmbienceIds() {
  if (mEnvList == nullptr) return;
  for (TSSystem::EnvSeBase* s = mEnvList->first(); s != nullptr; s = s->mNext) {
    // The else keeps this to one swap per source. Moving 16437 to 16436 also changes its later
    // hurry-up id from 16433 to 16434.
    if (s->mSoundId == 16431) {
      s->mSoundId = 16435;
    } else if (s->mSoundId == 16437) {
      s->mSoundId = 16436;
    }
  }
}

void Scene_Game::startTwinSe() {
  // Only the low 28 bits of the counter are compared, and nothing plays while they are 10 or less.
  if ((mFrameCounter & 0x0FFFFFFFu) <= 10) return;
  if (QAISound* left = TSSystem::playSystemSe(kTwinLeft)) {
    // The two sounds are sent to opposite pans with the same surround value. Each is tested
    // separately, so one still plays if the other fails to start.
    left->setPan(1.0f, 80, 0);
    left->setDolby(1.0f, 80, 0);
  }
  if (QAISound* right = TSSystem::playSystemSe(kTwinRight)) {
    right->setPan(0.0f, 80, 0);
    right->setDolby(1.0f, 80, 0);
  }
}

void Scene_Ground::exec() {
  Scene_Game::exec();
  // Counts only once something has set it to 0 or more; -1 keeps it stopped.
  if (mEventCounter != -1) ++mEventCounter;
}

Scene_Cave::Scene_Cave(std::uint8_t waveScene, TSGame::SceneInfo* info) : Scene_Game(waveScene, info) {
  const TSGame::CaveFloorInfo* cave = caveInfo(info);
  // Without cave info the value falls back to 0, which gives an echo level of 1. Values 0 to 3
  // give 1, 4 and 5 give 0, and anything else panics.
  const std::int32_t acoustics = cave != nullptr ? cave->mFloorValue : 0;
  if (acoustics >= 0 && acoustics <= 3) {
    mEchoLevel = 1.0f;
  } else if (acoustics == 4 || acoustics == 5) {
    mEchoLevel = 0.0f;
  } else {
    Sys::panic(kFile, __LINE__, "T2Assert");
  }
}

bool Scene_Cave::isCaveConcFloor() {
  const TSGame::CaveFloorInfo* cave = caveInfo(getSceneInfo());
  return cave != nullptr && cave->isConcentrationFloor();
}

void Scene_Cave::init() {
  if (!isCaveConcFloor()) {
    Scene_Game::init();
    return;
  }
  // Only the ambience is set up. mFader stays null, so Scene_Game::exec does not update the fader,
  // and no farm sound is installed.
  initEnvironment();
  // The concert floors play their boss music themselves: the fader must
  // exist but stays unlinked.
  if (!playsWithoutFader()) TS_ASSERT(kFile, BossBgmFader::Mgr::sInstance != nullptr);
}

void Scene_Cave::exec() {
  Scene_Game::exec();
  if (mEventCounter != -1) ++mEventCounter;
}

void Scene_Cave::startMainSeq() {
  if (!isCaveConcFloor()) {
    Scene_Game::startMainSeq();
    return;
  }
  // No sequence is started on these floors; the music waits for startBossBgm.
  if (mEnvList != nullptr) mEnvList->activateAll();
  startObjects();
}

void Scene_Cave::startBossBgm(EnemyBoss* boss, std::int16_t section) {
  if (!isCaveConcFloor()) {
    Scene_Game::startBossBgm(boss, section);
    return;
  }
  // One start per scene: later requests are ignored, whichever boss or section they name.
  if (mConcBossStarted != 0) return;
  mConcBossStarted = 1;
  if (TSSystem::JumpBgmSeq* music = bossOf(this)) {
    music->startSeqAtJump(section);
    music->setCountdown(180);
  }
}

void Scene_Cave::onBossInactive(EnemyBoss* boss) {
  if (isCaveConcFloor()) {
    const bool inBattle = BossBgmFader::Mgr::sInstance != nullptr && BossBgmFader::Mgr::sInstance->anyInBattle();
    // With no battle left the music fades out. While another boss fights on, the base class
    // handling below applies as on other floors.
    if (!inBattle) {
      if (TSSystem::JumpBgmSeq* music = bossOf(this)) music->stopSeq(40);
      return;
    }
  }
  Scene_Game::onBossInactive(boss);
}

// Concentration floors refuse without drawing a number, unlike the base class.
bool Scene_Cave::allowRandomVoice() { return isCaveConcFloor() ? false : Scene_Game::allowRandomVoice(); }

void Scene_Cave::clearEventSeFlags() {
  if (mEnvList != nullptr) {
    mEnvList->deactivateById(kDroneA, true);
    mEnvList->deactivateById(kDroneB, true);
  }
  // Starts the count that exec advances, leaving the stopped value -1.
  mEventCounter = 0;
}

void Scene_Challenge::startMainSeq() {
  Scene_Cave::startMainSeq();
  // Only kind 6 has this extra sequence; other kinds are done after the cave start.
  if (getSceneInfo()->mKind != 6) return;
  TSSystem::SeqBase* keyGet = mSeqMgr.getSeq(2);
  TS_ASSERT(kFile, keyGet != nullptr);
  if (keyGet == nullptr) return;
  keyGet->startSeq();
  // Silenced after the start, since there is no sound to set before it. The sequence then runs
  // unheard until its volume is raised.
  if (QAISound* sound = keyGet->getSound()) sound->setVolume(0.0f, 0, 2);
}

// The draw stands first in the condition, so each call takes one number here too. Unlike
// Scene_Game, the boss music's section is not considered.
bool Scene_Challenge::allowRandomVoice() { return QAInter::random01() < 0.3f && !enemyMusicOn(); }

}  // namespace TSM
