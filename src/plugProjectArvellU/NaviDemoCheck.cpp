// The first-time event cut scenes a captain's surroundings start.
#include "Game/NaviDemoCheck.h"

#include <cstdio>

#include "Game/BaseItem.h"
#include "Game/CameraMgr.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "Game/GameSystem.h"
#include "Game/ItemCave.h"
#include "Game/ItemHoney.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/SingleGameSection.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "sysCommonU/Vector3.h"
// After the section: the Pom's collision header has a delegate of its own.
#include "Game/Pom.h"

namespace Game {

namespace {

constexpr int kTadpoleType = 27;
// The tuff colours of the white and the black Pom.
constexpr int kWhitePomColour = 4;
constexpr int kBlackPomColour = 3;
// The brain action that keeps a tuff out of cut scenes.
constexpr int kNoDemoAction = 11;

bool isDemoCandidate(Tuff& tuff) { return tuff.mBrain == nullptr || tuff.mBrain->mCurrent != kNoDemoAction; }

bool within(const Vector3f& a, const Vector3f& b, float radius) { return length(a - b) <= radius; }

// The steered captain as the rows see it.
struct CaptainPoint {
  int mNaviIndex;
  Vector3f mPosition;
  const Vector3f& getPosition() const { return mPosition; }
};

// Distance from the captain to the object's sphere's surface.
float captainDistance(const CaptainPoint& navi, BaseItem& item) {
  Sys::Sphere sphere;
  item.getBoundingSphere(sphere);
  return length(navi.getPosition() - sphere.mPosition) - sphere.mRadius;
}

bool flagClear(int flag) { return playData != nullptr && !playData->isDemoFlag(flag); }

Onyon* nest(int colour) {
  if (ItemOnyon::mgr == nullptr) return nullptr;
  Onyon* found = nullptr;
  ItemOnyon::mgr->forEach([&](Onyon& onyon) {
    if (found == nullptr && onyon.isOnyon() && onyon.mColour == colour) found = &onyon;
  });
  return found;
}

// The first (or last) living tuff of a colour in manager order.
Tuff* tuffOfColour(int colour, bool last) {
  if (tuffMgr == nullptr) return nullptr;
  Tuff* found = nullptr;
  for (int i = 0; i < tuffMgr->mMax; ++i) {
    if (!tuffMgr->isLive(i)) continue;
    Tuff& tuff = tuffMgr->mArray[i];
    if (!tuff.isAlive() || tuff.mColourKind != colour) continue;
    found = &tuff;
    if (!last) break;
  }
  return found;
}

// Asks for the scene at the object, the object as the scene's actor.
void request(const char* name, Creature& object, MovieCallback* startCallback = nullptr,
             const Vector3f* trackedPoint = nullptr) {
  MoviePlayArg arg;
  arg.mTrackedPoint = trackedPoint;
  arg.mFolder = name;
  arg.mPosition = object.getPosition();
  arg.mAngle = object.getFaceDir();
  arg.mFollow = &object;
  arg.mLoadDoneCallback = startCallback;
  if (moviePlayer != nullptr) moviePlayer->mTargetCreature = &object;
  // Through the story section, which hands it to the player.
  auto* section = gameSystem != nullptr ? dynamic_cast<SingleGameSection*>(gameSystem->mSection) : nullptr;
  int result = 0;
  if (section != nullptr) {
    result = section->playMovie(arg);
  } else if (moviePlayer != nullptr) {
    result = moviePlayer->play(arg);
  }
  // A scene the disc lacks ends at once and lets its extras go, unless the
  // story section answers it at its next update itself.
  const bool sectionAnswers = section != nullptr && SingleGameSection::answersMissingScene(arg);
  if (result == 1 && !sectionAnswers) MoviePlayer::endMissing(arg);
}

template <typename Mgr, typename F>
void forEachItem(Mgr* mgr, F&& f) {
  if (mgr != nullptr) mgr->forEach(f);
}

bool reaches(Creature& item, float extra) {
  Sys::Sphere sphere;
  item.getBoundingSphere(sphere);
  sphere.mRadius += extra;
  return findPlayerCreatureInSphere(sphere);
}

// A nest row: the nest closer than `distance`; the actor a tuff of the
// colour (the last one, whose point the scene also tracks, with
// `lastTuff`). Without such a tuff the scene waits (its flag stays clear)
// until one exists: a request needs an actor.
bool nestRow(const CaptainPoint& navi, int colour, float distance, int flag, const char* name, bool lastTuff) {
  if (!flagClear(flag)) return false;
  Onyon* onyon = nest(colour);
  if (onyon == nullptr || length(onyon->getPosition() - navi.getPosition()) >= distance) return false;
  Tuff* actor = tuffOfColour(colour, lastTuff);
  if (actor == nullptr) return false;
  playData->setDemoFlag(flag);
  request(name, *actor, nullptr, lastTuff ? actor->getTrackedPoint() : nullptr);
  return true;
}

}  // namespace

bool findPlayerCreatureInSphere(const Sys::Sphere& sphere) {
  if (gameSystem == nullptr || !gameSystem->isFlag(GameSystem::kPlayActive)) return false;
  if (tuffMgr != nullptr) {
    for (int i = 0; i < tuffMgr->mMax; ++i) {
      if (!tuffMgr->isLive(i)) continue;
      Tuff& tuff = tuffMgr->mArray[i];
      if (tuff.isAlive() && isDemoCandidate(tuff) && within(tuff.getPosition(), sphere.mPosition, sphere.mRadius)) {
        return true;
      }
    }
  }
  if (naviMgr != nullptr) {
    for (int i = 0; i < naviMgr->mCount; ++i) {
      Navi* navi = naviMgr->getAt(i);
      if (navi != nullptr && navi->isAlive() && within(navi->getPosition(), sphere.mPosition, sphere.mRadius)) {
        return true;
      }
    }
  }
  return false;
}

bool checkNaviDemo(Navi& navi) {
  if (navi.mController == nullptr) return false;
  return checkDemoAt(navi.mNaviIndex, navi.getPosition());
}

bool checkDemoAt(int naviIndex, const Vector3f& at) {
  if (gameSystem == nullptr || !gameSystem->isMode(kModeStory) || playData == nullptr) return false;
  if (cameraMgr != nullptr && cameraMgr->isBusy()) return false;
  if (moviePlayer == nullptr || moviePlayer->isPlaying()) return false;
  const CaptainPoint navi{naviIndex, at};

  // The Poms of the two colours found in caves: the first in reach of a
  // captain or a tuff, while either has its scene to come.
  if ((flagClear(DemoFlag::kWhitePom) || flagClear(DemoFlag::kBlackPom)) && generalEnemyMgr != nullptr) {
    if (EnemyMgrBase* poms = generalEnemyMgr->getEnemyMgr(Pom::kManagerType)) {
      for (int i = 0; i < poms->getMaxObjects(); ++i) {
        auto* pom = static_cast<Pom::Obj*>(poms->getEnemy(i));
        if (pom == nullptr || !pom->isAlive()) continue;
        const int flag = pom->mColourIndex == kWhitePomColour   ? DemoFlag::kWhitePom
                         : pom->mColourIndex == kBlackPomColour ? DemoFlag::kBlackPom
                                                                : -1;
        if (flag < 0 || !flagClear(flag) || !reaches(*pom, 350.0f)) continue;
        playData->setDemoFlag(flag);
        pom->movie_begin(false);
        request(flag == DemoFlag::kWhitePom ? "g38_find_whitepom" : "g39_find_blackpom", *pom);
        return true;
      }
    }
  }

  // The nests: these do not end the check; a later request of the frame
  // waits in the player's queue.
  if (navi.mNaviIndex == 1 && flagClear(DemoFlag::kRedNest)) {
    Onyon* red = nest(1);
    if (red != nullptr && length(red->getPosition() - navi.getPosition()) < 125.0f) {
      playData->setDemoFlag(DemoFlag::kRedNest);
      auto* section = gameSystem->mSection != nullptr ? dynamic_cast<SingleGameSection*>(gameSystem->mSection) : nullptr;
      request("x03_find_red_onyon", *red, section != nullptr ? &section->mMovieStartDelegate : nullptr);
    }
  }
  nestRow(navi, 2, 1600.0f, DemoFlag::kYellowNest, "x10_find_yellow_onyon", false);
  if (flagClear(DemoFlag::kBlueNest)) {
    Onyon* blue = nest(0);
    if (blue != nullptr && length(blue->getPosition() - navi.getPosition()) < 750.0f &&
        tuffOfColour(0, true) != nullptr) {
      if (generalEnemyMgr != nullptr) {
        if (EnemyMgrBase* tadpoles = generalEnemyMgr->getEnemyMgr(kTadpoleType)) {
          for (int i = 0; i < tadpoles->getMaxObjects(); ++i) {
            EnemyBase* enemy = tadpoles->getEnemy(i);
            if (enemy != nullptr && enemy->isAlive()) enemy->movie_begin(false);
          }
        }
      }
      for (int i = 0; tuffMgr != nullptr && i < tuffMgr->mMax; ++i) {
        if (tuffMgr->isLive(i) && tuffMgr->mArray[i].isAlive() && tuffMgr->mArray[i].mColourKind == 0) {
          tuffMgr->mArray[i].movie_begin(false);
        }
      }
      nestRow(navi, 0, 750.0f, DemoFlag::kBlueNest, "x11_find_blue_onyon", true);
    }
  }

  // The treasures and items.
  if (pelletMgr != nullptr) {
    Pellet* found = nullptr;
    if (flagClear(DemoFlag::kTreasure)) {
      pelletMgr->forEach([&](Pellet& pellet) {
        if (found == nullptr && pellet.isAlive() && pellet.mListKind == 3 && reaches(pellet, 200.0f)) found = &pellet;
      });
      if (found != nullptr) {
        playData->setDemoFlag(DemoFlag::kTreasure);
        request("g04_find_treasure", *found);
        return true;
      }
    }
    int foundIndex = -1;
    pelletMgr->forEach([&](Pellet& pellet) {
      if (found != nullptr || !pellet.isAlive() || pellet.mListKind != 4 || pellet.mCarryWait > 0) return;
      const int index = pellet.mConfigIndex;
      // An index the found flags do not hold is no item of the lists.
      if (index < 0 || index >= playData->mFoundItemFlags.mFlagCount || playData->isFoundItemFlag(index)) return;
      if ((index == 10 || index == 11) && !reaches(pellet, 100.0f)) return;
      found = &pellet;
      foundIndex = index;
    });
    if (found != nullptr) {
      char name[32];
      std::snprintf(name, sizeof name, "s16_find_item_%02d", foundIndex);
      request(name, *found);
      playData->setFoundItemFlag(foundIndex);
      return true;
    }
    if (flagClear(DemoFlag::kSecondCaptain)) {
      pelletMgr->forEach([&](Pellet& pellet) {
        if (found == nullptr && pellet.isAlive() && pellet.mListKind == 3 && pellet.mVsKind == 0 &&
            pellet.mCaptureMatrix == nullptr && pellet.mCarryWait <= 0 && reaches(pellet, 200.0f)) {
          found = &pellet;
        }
      });
      if (found != nullptr) {
        playData->setDemoFlag(DemoFlag::kSecondCaptain);
        request("g37_get_tobin", *found);
        return true;
      }
    }
  }

  // The cave entrances of the course, each found once: its radar point
  // turns from a new cave to a known one.
  const int course = gameSystem->mSection != nullptr ? gameSystem->mSection->getCurrentCourseIndex() : -1;
  if (course >= 0 && ItemCave::mgr != nullptr) {
    ItemCave::Item* found = nullptr;
    forEachItem(ItemCave::mgr, [&](ItemCave::Item& cave) {
      if (found == nullptr && playData->isCaveFindDue(course, cave.mCaveId.mId) && reaches(cave, 60.0f)) {
        found = &cave;
      }
    });
    if (found != nullptr) {
      char id[8];
      found->mCaveId.toString(id);
      char name[32];
      std::snprintf(name, sizeof name, "g05_find_cave_%s", id);
      request(name, *found);
      for (Radar::Point* p = Radar::mgr != nullptr ? Radar::mgr->getUsedPoints() : nullptr; p != nullptr;
           p = static_cast<Radar::Point*>(p->mNext)) {
        if (p->mKind == Radar::kCaveNew && p->mParameter == static_cast<int>(found->mCaveId.mId)) {
          p->mKind = Radar::kCaveEntered;
        }
      }
      playData->setCaveFindShown(course, found->mCaveId.mId);
      return true;
    }
  }

  // The cave's ways out, the rocks and the honey drops.
  if (flagClear(DemoFlag::kExitHole) && ItemHole::mgr != nullptr) {
    BaseItem* nearest = nullptr;
    float best = 40.0f;
    forEachItem(ItemHole::mgr, [&](ItemHole::Item& hole) {
      const float d = captainDistance(navi, hole);
      if (d < best) {
        best = d;
        nearest = &hole;
      }
    });
    if (nearest != nullptr) {
      playData->setDemoFlag(DemoFlag::kExitHole);
      request("g0A_cv_find_hole", *nearest);
      return true;
    }
  }
  const struct {
    int flag;
    const char* name;
  } reachRows[] = {{DemoFlag::kGeyser, "g0B_cv_find_fountain"}, {DemoFlag::kRock, "g19_find_rock"}};
  for (const auto& row : reachRows) {
    if (!flagClear(row.flag)) continue;
    BaseItem* found = nullptr;
    if (row.flag == DemoFlag::kGeyser) {
      forEachItem(ItemBigFountain::mgr, [&](ItemBigFountain::Item& geyser) {
        if (found == nullptr && reaches(geyser, 40.0f)) found = &geyser;
      });
    } else {
      forEachItem(ItemRock::mgr, [&](ItemRock::Item& rock) {
        if (found == nullptr && reaches(rock, 40.0f)) found = &rock;
      });
    }
    if (found != nullptr) {
      playData->setDemoFlag(row.flag);
      request(row.name, *found);
      return true;
    }
  }
  const struct {
    int kind;
    int flag;
    const char* name;
  } honeyRows[] = {{1, DemoFlag::kRedHoney, "g2D_red_extract"}, {2, DemoFlag::kBlackHoney, "g2E_black_extract"}};
  for (const auto& row : honeyRows) {
    if (!flagClear(row.flag) || ItemHoney::mgr == nullptr) continue;
    BaseItem* nearest = nullptr;
    float best = 40.0f;
    ItemHoney::mgr->forEachObject([&](ItemHoney::Item* honey) {
      if (honey->mHoneyKind != row.kind || !honey->isAlive() || !honey->isWaiting()) return;
      const float d = captainDistance(navi, *honey);
      if (d < best) {
        best = d;
        nearest = honey;
      }
    });
    if (nearest != nullptr) {
      playData->setDemoFlag(row.flag);
      request(row.name, *nearest);
      return true;
    }
  }
  return false;
}

}  // namespace Game
