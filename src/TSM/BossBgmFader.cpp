// The boss-music fader: the fade type by the nearest captain's distance,
// the tension track, the battle part and the music volumes.
#include "TSM/BossBgmFader.h"
#include "TSM/EnemyBoss.h"

#include "Quarto/QAI/QAISound.h"
#include "TSM/BossSeq.h"
#include "TSM/DirectorMgr.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSGame.h"

namespace TSM {
namespace BossBgmFader {

namespace {

// Mixes the scene's music with the boss theme by how near a captain is to a boss. TypedProc chains
// the bosses through a pointer inside them and reduces them to a type, a chosen boss and a
// distance. Mgr::update runs that step first, then compares the type with the previous one to
// switch the tension track and the battle part, and sets the volumes from the type alone. The
// bosses are not owned, so a boss has to be removed before it goes away.
constexpr const char* kFile = "src/TSM/TSMBossBgmFader";
// Start value of the battle search; it lies above kUnmeasured, so a search without a result keeps
// the old distance.
constexpr float kNoChoice = 1000000000.0f;
constexpr float kNoNear = 100000000.0f;
// A chosen distance above this is a boss without a captain in reach: the
// fader keeps the distance it had.
constexpr float kUnmeasured = 9000000.0f;

void setVolume(TSSystem::SeqBase* seq, float volume) {
  if (seq == nullptr) return;
  if (QAISound* sound = seq->getSound()) sound->setVolume(volume, Mgr::kFadeFrames, 0);
}

void switchDirector(TSSystem::DirectorBase* director, bool on) {
  if (director == nullptr) return;
  // Acts only on a change of state, so a repeated request does not restart the director.
  if (on && !director->isOn()) {
    director->directOn();
  } else if (!on && director->isOn()) {
    director->directOff();
  }
}

}  // namespace

// Derives the radii from the outer one: 1000 with a band of 400 gives a middle of 600 and an inner
// of 300. The band is a divisor in fadeRatio and must be above zero.
TypedProc::TypedProc(float outer, float band)
    : mOuter(outer), mMiddle(outer - band), mBand(band), mInner((outer - band) / 2.0f) {
  TS_ASSERT(kFile, band > 0.0f);
}

TypedProc::~TypedProc() = default;

void TypedProc::append(EnemyBoss* boss) {
  if (boss == nullptr) return;
  // Walks the pointer slots rather than the bosses, so an empty list needs no case of its own. A
  // boss already listed keeps its place.
  EnemyBoss** end = &mBosses;
  for (; *end != nullptr; end = &(*end)->mNextInFader) {
    if (*end == boss) return;
  }
  boss->mNextInFader = nullptr;
  *end = boss;
}

void TypedProc::remove(EnemyBoss* boss) {
  for (EnemyBoss** b = &mBosses; *b != nullptr; b = &(*b)->mNextInFader) {
    if (*b == boss) {
      *b = boss->mNextInFader;
      boss->mNextInFader = nullptr;
      break;
    }
  }
  // The last update's choice must not outlive the boss's membership.
  if (mChosen == boss) mChosen = nullptr;
}

std::uint32_t TypedProc::count() const {
  std::uint32_t n = 0;
  for (EnemyBoss* b = mBosses; b != nullptr; b = b->mNextInFader) ++n;
  return n;
}

// Valid for type 1 only, where the distance lies between the middle and outer radii. With 600 and
// a band of 400, a distance of 700 gives 1 - 100 / 400 = 0.75.
float TypedProc::fadeRatio() const {
  const float over = mDistance - mMiddle;
  TS_ASSERT(kFile, over >= 0.0f && over <= mBand);
  const float r = 1.0f - over / mBand;
  TS_ASSERT(kFile, r >= 0.0f && r <= 1.0f);
  return r < 0.0f ? 0.0f : r > 1.0f ? 1.0f : r;
}

void TypedProc::update() {
  // The nearest boss in battle, by the distances of the bosses' last
  // update.
  EnemyBoss* chosen = nullptr;
  float c = kNoChoice;
  for (EnemyBoss* b = mBosses; b != nullptr; b = b->mNextInFader) {
    // The strict comparison keeps the earlier boss on ties.
    if (b->isInBattle() && b->mNearestDistance < c) {
      chosen = b;
      c = b->mNearestDistance;
    }
  }
  // The nearest boss with a captain at all (the later on ties).
  EnemyBoss* nearest = nullptr;
  float best = kNoNear;
  for (EnemyBoss* b = mBosses; b != nullptr; b = b->mNextInFader) {
    // Stepped for every listed boss, in battle or not, so it belongs before the distance test.
    b->stepNearCounter();
    if (b->hasNearestCaptain() && b->mNearestDistance <= best) {
      nearest = b;
      best = b->mNearestDistance;
    }
  }
  float d = c > kUnmeasured ? mDistance : c;
  std::int32_t type = 0;
  if (chosen != nullptr) {
    // With radii 300, 600 and 1000, a distance of 250 gives 3, 450 gives 2, 800 gives 1 and 1000
    // gives 0.
    type = d < mInner ? 3 : d < mMiddle ? 2 : d < mOuter ? 1 : 0;
  }
  // Type 4: no boss in battle is within the outer radius, but a listed boss has a captain inside
  // it. Both musics then go silent.
  if (type == 0 && nearest != nullptr && nearest->mNearestDistance < mOuter) {
    type = 4;
    chosen = nearest;
    d = nearest->mNearestDistance;
  }
  mType = type;
  mChosen = chosen;
  mDistance = d;
}

TypedProc_MidBoss::~TypedProc_MidBoss() = default;

void TypedProc_MidBoss::update() {
  TypedProc::update();
  if (mVoter != nullptr) mVoter->decide();
}

Mgr::Mgr() : mProc(1000.0f, 400.0f) { registerInstance(this); }

Mgr::~Mgr() {
  // The voter is owned here, the bosses are not: they are only unchained, with the next pointer
  // read before it is cleared.
  delete mProc.mVoter;
  mProc.mVoter = nullptr;
  for (EnemyBoss* b = mProc.mBosses; b != nullptr;) {
    EnemyBoss* next = b->mNextInFader;
    b->mNextInFader = nullptr;
    b = next;
  }
  mProc.mBosses = nullptr;
  unregisterInstance(this);
}

void Mgr::remove(EnemyBoss* boss) { mProc.remove(boss); }

bool Mgr::anyInBattle() const {
  for (EnemyBoss* b = mProc.mBosses; b != nullptr; b = b->mNextInFader) {
    if (b->isInBattle()) return true;
  }
  return false;
}

void Mgr::setVoter(DirectorVoter* voter) {
  // Setting the same voter again must return first, or the delete below would free the one being
  // kept.
  if (voter == mProc.mVoter) return;
  delete mProc.mVoter;
  mProc.mVoter = voter;
}

void Mgr::update() {
  mProc.update();
  const std::int32_t type = mProc.mType;
  const std::int32_t previous = mProc.mPrevType;
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr;
  if (scene != nullptr) {
    TSSystem::SeqBase* main = scene->getSeqMgr().getSeq(0);
    TSSystem::JumpBgmSeq* theme = TSGame::getBossBgm(scene);
    MiddleBossSeq* boss = getBossSeq(scene);
    TSSystem::SeqBase* extra = nullptr;
    auto* game = dynamic_cast<Scene_Game*>(scene);
    if (game != nullptr && game->getSceneInfo() != nullptr && game->getSceneInfo()->mKind == 6) {
      extra = scene->getSeqMgr().getSeq(2);
    }
    // The tension track while the fight is close.
    if (type == 3 && previous != 3) switchDirector(getBossDirector(1), true);
    if (type != 3 && previous == 3) switchDirector(getBossDirector(1), false);
    // The battle part: off once no boss in battle is near, on when the
    // fight comes inside the middle radius.
    if (mSkip == 0 && boss != nullptr) {
      // Falling from 2 to 1 leaves the battle part on; it ends only when type 0 is reached, so it
      // does not flicker at the middle radius.
      if (type == 0 && previous != 0 && boss->isBattleOn()) {
        boss->switchBattle(false, boss->getBoss());
      } else if ((type == 2 || type == 3) && (previous == 0 || previous == 1) && !boss->isBattleOn()) {
        boss->switchBattle(true, mProc.mChosen);
      }
    }
    float mainVolume = 1.0f;
    float bossVolume = 0.0f;
    switch (type) {
      case 1: {
        const float r = mProc.fadeRatio();
        // The two volumes add up to 1: at 700 the theme has 0.75 and the main music 0.25.
        mainVolume = 1.0f - r;
        bossVolume = r;
        break;
      }
      case 2:
      case 3:
        mainVolume = 0.0f;
        bossVolume = 1.0f;
        break;
      case 4:
        mainVolume = 0.0f;
        bossVolume = 0.0f;
        break;
      default:
        break;
    }
    setVolume(main, mainVolume);
    setVolume(extra, mainVolume);
    setVolume(theme, bossVolume);
    mMainVolume = mainVolume;
    mBossVolume = bossVolume;
  }
  // Stored at the end, after the comparisons above, and also without a scene.
  mProc.mPrevType = type;
  mSkip = 0;
}

}  // namespace BossBgmFader
}  // namespace TSM
