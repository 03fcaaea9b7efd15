// How a tuff answers what other creatures do to it: the whistle of a
// captain and an enemy's call, sprays, wind, petals, bombs, shocks, drops,
// burying, suction, fire, water, gas, frights, fights, crushing, flicks,
// mouths and kills. Each hook answers whether the interaction took effect
// and moves the tuff into the state or action that follows.
#include <cinttypes>
#include <cmath>

#include "Game/BaseGameSection.h"
#include "Game/BaseItem.h"
#include "Game/BirthMgr.h"
#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/EnemyBase.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "efx/efxTuffSets.h"
#include "qstl/game/navi_rules.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/TriDivider.h"
#include "sysCommonU/Triangle.h"

namespace Game {

int Tuff::sEnemyFollowSwitch = 1;

namespace {

constexpr const char* kFile = "tuffInteract";

float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

bool playActive() { return gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive); }

bool versus() { return gameSystem != nullptr && gameSystem->isVersusMode(); }

bool demoFlag(int n) { return playData != nullptr && playData->isDemoFlag(n); }

bool moviePlays() { return moviePlayer != nullptr && moviePlayer->mState != MoviePlayer::kIdle; }

// The sender's enemy type as the tuff's killer, -1 for anything else. The
// tick trace tells each blow an enemy is credited with: "killer tick T
// TYPE HOW tuff SLOT", the type as the record keeps it and how it came
// (the interaction's word).
void recordKiller(Tuff* tuff, Creature* sender, const char* how) {
  auto* enemy = sender != nullptr && sender->isTeki() ? dynamic_cast<EnemyBase*>(sender) : nullptr;
  if (enemy != nullptr) {
    tuff->setKillerEnemyType(enemy->getEnemyTypeID());
    if (qstl::harness::tick_trace()) {
      qstl::os::report("killer tick %" PRIu32 " %d %s tuff %d\n", qstl::harness::current_tick(),
                       static_cast<int>(tuff->mKillerEnemyType), how, static_cast<int>(tuff->mMgrIndex));
    }
  } else {
    tuff->setKillerEnemyType(-1);
  }
}

const char* panicWord(int kind) {
  switch (kind) {
    case PanicStateArg::kFire:
      return "fire";
    case PanicStateArg::kWater:
      return "water";
    case PanicStateArg::kGas:
      return "gas";
    default:
      return "fright";
  }
}

bool ignores(Tuff* tuff) { return tuff->mCurrentState != nullptr && tuff->mCurrentState->ignoresInteractions(); }

bool isDead(Tuff* tuff) { return tuff->mCurrentState != nullptr && tuff->mCurrentState->isDead(); }

void blow(Tuff* tuff, const Vector3f& velocity, float chance, std::uint8_t kill, std::int16_t flags, Creature* by) {
  TuffBlowInitArg arg(velocity, chance, kill, flags, by);
  tuff->mFsm->transit(tuff, TUFF_Blow, &arg);
}

// The panics of fire, water, gas and a fright share their refusals; the
// colours that never take the kind answer false.
bool panic(Tuff* tuff, Creature* sender, int kind, bool immune) {
  TuffState* state = tuff->mCurrentState;
  if (state == nullptr || state->ignoresInteractions() || !state->allowsTransit(TUFF_Panic) || immune) return false;
  if (kind != PanicStateArg::kStartled || sender != nullptr) recordKiller(tuff, sender, panicWord(kind));
  PanicStateArg arg(kind);
  tuff->mFsm->transit(tuff, TUFF_Panic, &arg);
  return true;
}

// The nearest cave entrance of the cave-item manager (the origin when
// there is none).
Vector3f nearestCaveItem(Tuff* tuff) {
  Vector3f best(0.0f, 0.0f, 0.0f);
  if (ItemCave::mgr == nullptr) return best;
  float bestDistance = 128000.0f;
  const Vector3f at = tuff->getPosition();
  ItemCave::mgr->forEach([&](ItemCave::Item& item) {
    const Vector3f d = item.getPosition() - at;
    const float distance = musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = item.getPosition();
    }
  });
  return best;
}

const char* meetingScene(int colour) {
  switch (colour) {
    case Tuff::kBlue: return "g21_meet_bluetufflet";
    case Tuff::kRed: return "g03_meet_redtufflet";
    default: return "g1F_meet_yellowtufflet";
  }
}

// A tuff of colours 0 to 2 leaves its generator's care on its first
// whistle; the first of a colour whose nest sleeps meets the captains.
void meetGenerated(Tuff* tuff, int colour) {
  tuff->setGenerated(false);
  GameStat::wildTuffs.decColor(colour);
  BaseGameSection* section = gameSystem != nullptr ? gameSystem->mSection : nullptr;
  if (!demoFlag(35) && colour == Tuff::kRed && section != nullptr && section->getTimerId() != 4) {
    section->enableTimer(1.2f, 4);
  }
  if (playData == nullptr || playData->hasBootContainer(colour)) return;
  if (colour == Tuff::kRed) {
    // The red meeting is made ready with this tuff as its actor but waits
    // for its timer; the reds are its extras.
    if (moviePlayer != nullptr) moviePlayer->mTargetCreature = tuff;
    if (tuffMgr != nullptr) {
      tuffMgr->forEachObject([](Tuff* other) {
        if (other->mColourKind == Tuff::kRed) other->movie_begin(false);
      });
    }
  } else {
    requestCutScene(meetingScene(colour), tuff->getPosition(), tuff->getFaceDir(), tuff, nullptr);
    playData->setMeetTuff(colour);
  }
  playData->setContainer(colour);
  playData->setBootContainer(colour);
}

}  // namespace

// ---- The whistles ----

bool InteractFue::actTuff(Tuff* tuff) {
  Creature* sender = mCreature;
  const bool fromNavi = sender != nullptr && sender->isNavi();
  const int index = fromNavi ? static_cast<Navi*>(sender)->mNaviIndex : 0;
  // The first day: the first captain calls only the tuffs that ever came
  // from a generator, the second only the others.
  if (gameSystem != nullptr && gameSystem->isMode(kModeStory) && gameSystem->mTimeMgr != nullptr &&
      gameSystem->mTimeMgr->mDayCount == 0 && playData != nullptr && !playData->isDemoFlag(39) && fromNavi) {
    if (index == 0 && !tuff->wasGenerated()) return false;
    if (index == 1 && tuff->wasGenerated()) return false;
    if (index != 0 && index != 1) return false;
  }
  const int colour = tuff->mColourKind;
  if (tuff->isGenerated()) {
    if (colour == Tuff::kBlack) {
      if (tuff->getStateID() != TUFF_Holein) {
        HoleinStateArg arg(nearestCaveItem(tuff));
        tuff->mFsm->transit(tuff, TUFF_Holein, &arg);
      }
      return false;
    }
    if (colour <= Tuff::kYellow && !moviePlays()) {
      meetGenerated(tuff, colour);
    } else if (colour == Tuff::kKovodizo) {
      if (playActive() && playData != nullptr && !playData->isDemoFlag(44)) {
        playData->setDemoFlag(44);
        requestCutScene("x13_exp_leafvodizo", tuff->getPosition(), tuff->getFaceDir(), tuff, nullptr);
      }
    } else {
      return false;
    }
  }
  TuffState* state = tuff->mCurrentState;
  if (state == nullptr || state->ignoresInteractions() || !fromNavi || !tuff->Creature::isAlive()) return false;
  auto* navi = static_cast<Navi*>(sender);
  bool callable;
  if (tuff->getCurrActionID() == 11) {
    // Only a tuff whose enemy leader died (it panics) hears the captain.
    callable = tuff->getStateID() == TUFF_Panic;
    if (callable && Tuff::sEnemyFollowSwitch == 1 && (tuff->mMoveFlags & FakeTuff::kFollowsEnemy) != 0) {
      tuff->mMoveFlags &= ~FakeTuff::kFollowsEnemy;
      GameStat::aliveTuffs.incColor(colour);
    }
  } else {
    callable = state->canBeWhistled();
  }
  const bool otherTeam = versus() && (enemy_rule(colour, t2_navi_team(index)) || (colour == Tuff::kBlue && index == 0) ||
                                      (colour == Tuff::kRed && index == 1));
  if (!otherTeam) state->onWhistle(tuff, navi);
  state = tuff->mCurrentState;
  if (!callable || state == nullptr || state->isDead() || otherTeam) return false;
  const bool take =
      tuff->getCurrActionID() != 0 || state->mId == TUFF_Emotion || (mCombine == 1 && tuff->mNavi != navi);
  if (!take) return false;
  if (TuffAI::Action* action = tuff->getCurrAction()) action->cleanup();
  tuff->clearCurrAction();
  tuff->mNavi = navi;
  t2_tuff_set_navi(tuff, navi);
  tuff->mFsm->transit(tuff, TUFF_LookAt, nullptr);
  if (colour == Tuff::kKovodizo && playData != nullptr && !playData->isDemoFlag(44)) {
    playData->setDemoFlag(44);
    requestCutScene("x13_exp_leafvodizo", tuff->getPosition(), tuff->getFaceDir(), tuff, nullptr);
  }
  return true;
}

bool InteractFueFuki::actTuff(Tuff* tuff) {
  if (ignores(tuff) || tuff->getCurrActionID() == 11 || !tuff->isPlayerOwned()) return false;
  if (tuff->mCurrentState == nullptr || !tuff->mCurrentState->canBeWhistled()) return false;
  TuffAI::CreatureActionArg arg(mCreature);
  tuff->mBrain->start(11, &arg);
  return true;
}

// ---- Sprays ----

bool InteractDope::actTuff(Tuff* tuff) {
  TuffState* state = tuff->mCurrentState;
  if (mDopeKind == 0 && state != nullptr && state->canBeDoped() && !tuff->isDoped()) {
    DopeStateArg arg(mDopeKind);
    tuff->mFsm->transit(tuff, TUFF_Dope, &arg);
    return true;
  }
  if (versus() && mDopeKind == 1) {
    // The own team's spray buries the tuff as a sprout where it lands.
    if (mCreature != nullptr && mCreature->isNavi() &&
        t2_navi_team(static_cast<Navi*>(mCreature)->mNaviIndex) == tuff->mColourKind && !isDead(tuff)) {
      FallMeckStateArg arg(1);
      tuff->mFsm->transit(tuff, TUFF_FallMeck, &arg);
      return true;
    }
    return false;
  }
  if (tuff->isDoped()) tuff->mDopeTimer = Tuff::getTuffParms()->mTuffParms.mP007();
  return false;
}

// ---- Wind, petals and bombs ----

bool InteractWind::actTuff(Tuff* tuff) {
  if (ignores(tuff) || tuff->mColourKind == Tuff::kBlack || tuff->getStateID() == TUFF_KokeDamage || isDead(tuff)) {
    return false;
  }
  blow(tuff, mVector, 0.0f, 0, 2, mCreature);
  return true;
}

bool InteractHanaChirashi::actTuff(Tuff* tuff) {
  if (ignores(tuff) || isDead(tuff)) return false;
  if (tuff->mColourKind == Tuff::kBlack) {
    // The black tuff keeps its place and loses only its flower.
    if (tuff->mHappa != 0) {
      efx::createTfPetals(tuff->mLeafTip, tuff->mHappa);
      tuff->playSound(10310, false);
      tuff->changeHappa(0);
    }
    return false;
  }
  blow(tuff, mVector, 1.0f, 0, 6, mCreature);
  return true;
}

bool InteractBomb::actTuff(Tuff* tuff) {
  if (ignores(tuff) || !playActive() || isDead(tuff)) return false;
  recordKiller(tuff, mCreature, "bomb");
  blow(tuff, mVector, 0.0f, tuff->isPlayerOwned() ? 1 : 0, 2, mCreature);
  return true;
}

// ---- Shocks, drops and burying ----

bool InteractDenki::actTuff(Tuff* tuff) {
  TuffState* state = tuff->mCurrentState;
  if (state == nullptr || state->ignoresInteractions()) return false;
  if (tuff->mColourKind == Tuff::kYellow || tuff->mColourKind == Tuff::kKovodizo) {
    // The shock passes, but the sender is still its killer on record.
    recordKiller(tuff, mCreature, "unshocked");
    return false;
  }
  if (!state->allowsTransit(TUFF_DenkiDying)) return false;
  recordKiller(tuff, mCreature, "shock");
  tuff->mFsm->transit(tuff, TUFF_DenkiDying, nullptr);
  return true;
}

bool InteractFallMeck::actTuff(Tuff* tuff) {
  TuffState* state = tuff->mCurrentState;
  if (state == nullptr || state->ignoresInteractions() || !state->allowsTransit(TUFF_FallMeck)) return false;
  tuff->mFsm->transit(tuff, TUFF_FallMeck, nullptr);
  return true;
}

bool InteractBury::actTuff(Tuff* tuff) {
  if (ignores(tuff) || GameStat::sproutTuffs.total() >= 99) return false;
  Sys::Triangle* floor = tuff->mBounceTriangle;
  if (floor == nullptr && mapMgr != nullptr) {
    // The floor below it, searched from 128000 down to -128000, so that a
    // floor at or below the origin's height counts too.
    TriangleProbe probe;
    probe.mPosition = tuff->getPosition();
    probe.mMinHeight = 128000.0f;
    probe.mMaxHeight = -128000.0f;
    mapMgr->getGroundInfo(probe);
    floor = probe.mTriangle;
  }
  if (floor != nullptr && floor->mCode.isBuryForbidden() == 0 && tuff->canBury() && ItemTuffhead::mgr != nullptr) {
    const int mode = TuffMgr::sBirthMode;
    TuffMgr::sBirthMode = 1;
    ItemTuffhead::Item* sprout = ItemTuffhead::mgr->birth();
    TuffMgr::sBirthMode = mode;
    if (sprout != nullptr) {
      Vector3f at = tuff->getPosition();
      if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
      efx::createTfAp(at);
      ItemTuffhead::InitArg arg;
      arg.mColour = tuff->mColourKind;
      arg.mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
      arg.mStartSprouted = 1;
      arg.mHead = ItemTuffhead::kFlower;
      arg.mExitTimer = -1.0f;
      sprout->init(&arg);
      sprout->setPosition(at, false);
      TuffKillArg quiet(1);
      tuff->kill(&quiet);
      return true;
    }
  }
  tuff->mFsm->transit(tuff, TUFF_Walk, nullptr);
  return false;
}

bool InteractSuikomi_Test::actTuff(Tuff* tuff) {
  if (ignores(tuff)) return false;
  // Already on its way in or inside this enemy: a second suck-in would
  // start it over and its digestion with it, so an enemy that keeps
  // sucking would never digest what it holds.
  if (tuff->getStateID() == TUFF_Suikomi && static_cast<TuffSuikomiState*>(tuff->mCurrentState)->mEnemy == mCreature) {
    return false;
  }
  recordKiller(tuff, mCreature, "suikomi");
  SuikomiStateArg arg(mCreature, mStickPart, mInsidePart);
  tuff->mFsm->transit(tuff, TUFF_Suikomi, &arg);
  return true;
}

// ---- Panics ----

bool InteractFire::actTuff(Tuff* tuff) {
  const int colour = tuff->mColourKind;
  return panic(tuff, mCreature, PanicStateArg::kFire, colour == Tuff::kRed || colour == Tuff::kKovodizo);
}

bool InteractAstonish::actTuff(Tuff* tuff) {
  return panic(tuff, mCreature, PanicStateArg::kStartled, tuff->mColourKind == Tuff::kBlack);
}

bool InteractBubble::actTuff(Tuff* tuff) {
  const int colour = tuff->mColourKind;
  return panic(tuff, mCreature, PanicStateArg::kWater, colour == Tuff::kBlue || colour == Tuff::kKovodizo);
}

bool InteractGas::actTuff(Tuff* tuff) {
  if (tuff->isPanicImmune()) return false;
  const int colour = tuff->mColourKind;
  return panic(tuff, mCreature, PanicStateArg::kGas, colour == Tuff::kWhite || colour == Tuff::kKovodizo);
}

// ---- Fights, crushing and flicks ----

bool InteractBattle::actTuff(Tuff* tuff) {
  if (tuff->getCurrActionID() == 13) return false;
  if (mCreature == nullptr || !mCreature->isTuff()) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  TuffAI::ActBattleArg arg(static_cast<Tuff*>(mCreature), 1);
  tuff->mBrain->start(13, &arg);
  return true;
}

bool InteractPress::actTuff(Tuff* tuff) {
  if (ignores(tuff)) return false;
  const bool sectionFlag = gameSystem != nullptr && (gameSystem->isVersusMode() || gameSystem->isChallengeMode());
  if (!playActive() && sectionFlag) return false;
  if (tuff->mCurrentState == nullptr || !tuff->mCurrentState->canBePressed()) return false;
  recordKiller(tuff, mCreature, "press");
  tuff->mFsm->transit(tuff, TUFF_Pressed, nullptr);
  tuff->playSound(10251, false);
  return true;
}

bool InteractFlick::actTuff(Tuff* tuff) {
  const int state = tuff->getStateID();
  if (ignores(tuff) || state == TUFF_Flick || isDead(tuff) || state == TUFF_Panic) return false;
  const float angle = mAngle < -10.0f ? tuff->getFaceDir() : mAngle;
  const float strength = mStrength * (1.0f + random01() * 0.1f);
  const float vertical = 100.0f + random01() * 50.0f;
  const Vector3f velocity(-sinByTable(angle) * strength, vertical, -cosByTable(angle) * strength);
  blow(tuff, velocity, 0.1f, 0, 1, mCreature);
  tuff->playSound(10324, false);
  return true;
}

// ---- Mouths and kills ----

bool InteractSwallow::actTuff(Tuff* tuff) {
  if (!tuff->isGenerated() && demoFlag(39)) {
    if (ignores(tuff)) return false;
    // Every mouth of the swallower full: nothing to be caught in.
    if (mMouth == nullptr) return false;
    if (!mMouth->isMouth()) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return false;
    }
    if (isDead(tuff)) return false;
    tuff->startStickMouth(mCreature, mMouth);
    int animation = 8;
    if (mSnatch == 1) {
      tuff->playSound(10283, false);
      animation = 63;
    }
    recordKiller(tuff, mCreature, "swallow");
    tuff->playSound(10249, false);
    SwallowedStateArg arg(animation);
    tuff->mFsm->transit(tuff, TUFF_Swallowed, &arg);
    return true;
  }
  // Not swallowed: knocked away from the mouth instead.
  Vector3f d = tuff->getPosition() - (mCreature != nullptr ? mCreature->getPosition() : tuff->getPosition());
  normalise(d);
  InteractFlick flick(mCreature, 50.0f, 0.0f, -atan2Radian(d.x, d.z));
  tuff->stimulate(flick);
  return false;
}

bool InteractKill::actTuff(Tuff* tuff) {
  if (mKillArg == nullptr || (mKillArg->mFlags & 1) == 0) {
    recordKiller(tuff, mCreature, "kill");
    if (tuff->isPlayerOwned()) DeathMgr::inc(0);
  }
  tuff->kill(mKillArg);
  return true;
}

}  // namespace Game
