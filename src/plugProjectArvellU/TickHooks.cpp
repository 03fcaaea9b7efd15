// The multi-captain rules' tick hooks with two captains, and the world's
// per-tick digest.
#include "Game/TickHooks.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Game/CarryInfoMgr.h"
#include "Game/Cave/RandMapMgr.h"
#include "Game/MapMgr.h"
#include "Game/MiniHoudai.h"
#include "Game/GameStateView.h"
#include "Game/BigTreasure.h"
#include "Game/FireVodizo.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyStateMachine.h"
#include "Game/GameSystem.h"
#include "Game/ItemBarrel.h"
#include "Game/ItemBigFountain.h"
#include "Game/ItemBridge.h"
#include "Game/ItemCave.h"
#include "Game/ItemDownFloor.h"
#include "Game/ItemGate.h"
#include "Game/ItemHole.h"
#include "Game/ItemHoney.h"
#include "Game/ItemPlant.h"
#include "Game/ItemRock.h"
#include "Game/ItemTreasure.h"
#include "Game/ItemTuffhead.h"
#include "Game/ItemUjamushi.h"
#include "Game/ItemWeed.h"
#include "Game/ParticleMgr.h"
#include "Game/Pellet.h"
#include "Game/PlayData.h"
#include "Game/Plants.h"
#include "Game/BirthMgr.h"
#include "Game/Navi.h"
#include "Game/NaviWhistle.h"
#include "Game/Onyon.h"
#include "Game/Radar.h"
#include "Game/SeaMgr.h"
#include "Game/Tank.h"
#include "Game/TimeMgr.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Game/VsCardMgr.h"
#include "Game/VsGameSection.h"
#include "Game/VsGameState.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Navi.h"
#include "TSM/Directors.h"
#include "qstl/game/nplayer.h"
#include "qstl/game_hooks.h"
#include "qstl/game/navi_rules.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "qstl/session/state_checksum.h"
#include "sysCommonU/SysMath.h"

namespace {

std::uint32_t bitsOf(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

void t2_tick_begin() { qstl::game_hooks::section_update_begin(); }

void t2_view_captain() { qstl::nplayer::view_captain_hook(); }

void t2_draw_overlay(Graphics&) { qstl::nplayer::draw_markers(); }

void t2_vs_give_extra_sprays(Game::VsGameSection& section) {
  if (Game::naviMgr == nullptr || section.mVsStage == nullptr) return;
  for (int i = 2; i < t2_navi_count() && i < Game::naviMgr->getCapacity(); ++i) {
    if (Game::Navi* navi = Game::naviMgr->getAt(i)) {
      navi->mSprays[0] = section.mVsStage->mDopeCount0;
      navi->mSprays[1] = section.mVsStage->mDopeCount1;
    }
  }
}

namespace {

// The live tuffs of the tick: their count and a hash of each one's index,
// position, colour, growth stage, state and alive flag.
std::uint32_t tuffDigest(int& count) {
  std::uint32_t hash = 2166136261u;
  count = 0;
  Game::TuffMgr* tuffs = Game::tuffMgr;
  if (tuffs == nullptr) return hash;
  auto mix = [&hash](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  };
  for (int i = 0; i < tuffs->mMax; ++i) {
    if (!tuffs->isLive(i)) continue;
    Game::Tuff& tuff = tuffs->mArray[i];
    const Vector3f at = tuff.getPosition();
    const std::int32_t fields[4] = {i, tuff.mColourKind, tuff.mHappa, tuff.getStateID()};
    mix(fields, sizeof fields);
    mix(&at.x, sizeof at.x);
    mix(&at.y, sizeof at.y);
    mix(&at.z, sizeof at.z);
    const std::uint8_t alive = tuff.Creature::isAlive() ? 1 : 0;
    mix(&alive, 1);
    ++count;
  }
  return hash;
}

// The live tuffs' work: " work" and, for each brain action some tuff runs,
// " action=count" in action order (nothing without tuffs).
void workDigest(char* out, std::size_t size) {
  if (size > 0) out[0] = '\0';
  Game::TuffMgr* tuffs = Game::tuffMgr;
  if (tuffs == nullptr || size == 0) return;
  int counts[TuffAI::Brain::kActionCount] = {};
  int live = 0;
  for (int i = 0; i < tuffs->mMax; ++i) {
    if (!tuffs->isLive(i)) continue;
    ++live;
    const int action = tuffs->mArray[i].getCurrActionID();
    if (action >= 0 && action < TuffAI::Brain::kActionCount) ++counts[action];
  }
  if (live == 0) return;
  std::size_t written = 0;
  int n = std::snprintf(out, size, " work");
  if (n > 0) written = static_cast<std::size_t>(n);
  for (int action = 0; action < TuffAI::Brain::kActionCount && written < size; ++action) {
    if (counts[action] == 0) continue;
    n = std::snprintf(out + written, size - written, " %d=%d", action, counts[action]);
    if (n > 0) written += static_cast<std::size_t>(n);
  }
}

}  // namespace

namespace {

// The versus section's counters and balance: " vs S F R L" (state id,
// flowers alive, count ratio and its logarithm), then per player's card
// wheel " cN/T/K/R/H" (spin state, target card, cards waiting, ready card,
// hide timer bits), then per team " A C D W Y G" (advantage, score, marble
// danger and flower weight as float bits, yellows sucked and started),
// then " T P" (flower timer bits, pellets alive). While a battle is played
// the match " m F/D/L/L W/W/X" follows the wheels (the play state's flags
// in hex, decided, both teams' loss bits, then the program's wins of each
// team and draws). A challenge instead: " ch S N C B F" (state id, floor
// index, clock and floor time as float bits, the play state's flags).
void versusDigest(char* out, std::size_t size) {
  out[0] = '\0';
  const Game::GameSystem* system = Game::gameSystem;
  if (system == nullptr) return;
  auto* section = dynamic_cast<Game::VsGameSection*>(system->mSection);
  if (section == nullptr) return;
  auto* play = dynamic_cast<Game::VsGame::GameState*>(section->mCurrentState);
  if (system->isChallengeMode()) {
    std::snprintf(out, size, " ch %d %d %08" PRIx32 " %08" PRIx32 " %x",
                  section->mCurrentState != nullptr ? section->mCurrentState->mId : -1, section->mFloorIndex,
                  bitsOf(section->mTimeLeft), bitsOf(play != nullptr ? play->mFloorBonus : 0.0f),
                  play != nullptr ? play->mFlags : 0u);
    return;
  }
  if (!system->isVersusMode()) return;
  qstl::checksum::VsSectionState vs;
  Game::WorldStateView::readVersus(*section, vs);
  int pellets = 0;
  if (Game::pelletMgr != nullptr) {
    Game::pelletMgr->forEach([&pellets](Game::Pellet& pellet) { pellets += pellet.isAlive() ? 1 : 0; });
  }
  int written = std::snprintf(out, size, " vs %d %d %08" PRIx32 " %08" PRIx32, vs.has_state ? vs.state_id : -1,
                              vs.bonus_items, bitsOf(section->mCountRatio), bitsOf(section->mCountLogRatio));
  for (int player = 0; player < 2 && section->mCardMgr != nullptr; ++player) {
    if (written < 0 || written >= static_cast<int>(size)) return;
    const Game::VsGame::CardSlot& slot = section->mCardMgr->mSlots[player];
    written += std::snprintf(out + written, size - static_cast<std::size_t>(written), " c%d/%d/%d/%d/%08" PRIx32,
                             slot.mState, slot.mTarget, slot.mStock, slot.mReadyCard,
                             bitsOf(section->mHideTimer[player]));
  }
  if (play != nullptr && written >= 0 && written < static_cast<int>(size)) {
    written += std::snprintf(out + written, size - static_cast<std::size_t>(written), " m %x/%d/%d/%d %d/%d/%d",
                             play->mFlags, play->mDecided, play->mTeamLoss[0], play->mTeamLoss[1],
                             Game::VsGame::tallies.mWon[0], Game::VsGame::tallies.mWon[1], Game::VsGame::tallies.mDraws);
  }
  for (const qstl::checksum::VsTeamState& t : vs.teams) {
    if (written < 0 || written >= static_cast<int>(size)) return;
    written += std::snprintf(out + written, size - static_cast<std::size_t>(written),
                             " %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %d %d", bitsOf(t.balance),
                             bitsOf(t.marble_score), bitsOf(t.marble_ratio), bitsOf(t.bonus_nearness), t.treasures,
                             t.deliveries);
  }
  if (written < 0 || written >= static_cast<int>(size)) return;
  std::snprintf(out + written, size - static_cast<std::size_t>(written), " %08" PRIx32 " %d", bitsOf(vs.bonus_timer),
                pellets);
}

// The live pellets: " pellets N", then for each, in pool order,
// " pCODE/X/Y/Z/C/S" (the index code in hex, the position as float bits,
// its carriers and its state id); then the live honey drops " honey N H"
// (a hash of each one's colour, state and position) with each one's
// " dI/C/S" (its slot, colour and state id) in slot order, and the
// radar's treasure count " radar T".
void pelletDigest(char* out, std::size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  std::size_t written = 0;
  auto put = [&](int n) {
    if (n > 0) written += static_cast<std::size_t>(n);
    if (written >= size) written = size - 1;
  };
  int live = 0;
  if (Game::pelletMgr != nullptr) {
    Game::pelletMgr->forEach([&live](Game::Pellet& pellet) { live += pellet.isAlive() ? 1 : 0; });
  }
  put(std::snprintf(out, size, " pellets %d", live));
  if (Game::pelletMgr != nullptr) {
    Game::pelletMgr->forEach([&](Game::Pellet& pellet) {
      if (!pellet.isAlive()) return;
      const Vector3f at = pellet.getPosition();
      put(std::snprintf(out + written, size - written, " p%x/%08" PRIx32 "/%08" PRIx32 "/%08" PRIx32 "/%d/%d",
                        static_cast<unsigned>(Game::makeIndexCode(pellet.mListKind, pellet.mConfigIndex)),
                        bitsOf(at.x), bitsOf(at.y), bitsOf(at.z), pellet.getTotalCarriers(), pellet.getStateID()));
    });
  }
  int drops = 0;
  std::uint32_t hash = 2166136261u;
  char each[24 * 16] = "";
  std::size_t eachWritten = 0;
  if (Game::ItemHoney::mgr != nullptr) {
    Game::ItemHoney::mgr->forEachObject([&](Game::ItemHoney::Item* drop) {
      if (!drop->isAlive()) return;
      const Vector3f at = drop->getPosition();
      const std::uint32_t fields[5] = {drop->mHoneyKind, static_cast<std::uint32_t>(drop->getStateID()), bitsOf(at.x),
                                       bitsOf(at.y), bitsOf(at.z)};
      for (std::uint32_t field : fields) {
        for (int b = 0; b < 4; ++b) hash = (hash ^ ((field >> (8 * b)) & 0xFFu)) * 16777619u;
      }
      ++drops;
      if (eachWritten < sizeof each) {
        const int n = std::snprintf(each + eachWritten, sizeof each - eachWritten, " d%d/%d/%d",
                                    static_cast<int>(drop - Game::ItemHoney::mgr->mArray), drop->mHoneyKind,
                                    drop->getStateID());
        if (n > 0) eachWritten = std::min(eachWritten + static_cast<std::size_t>(n), sizeof each - 1);
      }
    });
  }
  put(std::snprintf(out + written, size - written, " honey %d %08" PRIx32 "%s radar %d", drops, hash, each,
                    Game::Radar::Mgr::getTreasureCount()));
}

// The gates, obstacles and ways out: " items N", then for each, kind by
// kind in manager order, " iTYPE/L/S/T/A/X" (the object type, the life as
// float bits, the stage, the state id, alive, and the kind's own counter:
// a gate's shake counter, a paper-bag floor's weight, a bridge's pause
// before its next stage, 1 for a hole or cave entrance a barrel blocks,
// for an open geyser and for a treasure mound still holding its pellet;
// a mound's depth stands in its life).
void obstacleDigest(char* out, std::size_t size) {
  if (size == 0) return;
  char list[2048] = "";
  std::size_t written = 0;
  int count = 0;
  auto item = [&](Game::BaseItem& it, float life, int stage, int state, std::int32_t counter) {
    ++count;
    if (written >= sizeof list - 1) return;
    const int n = std::snprintf(list + written, sizeof list - written, " i%d/%08" PRIx32 "/%d/%d/%d/%d",
                                it.mObjectTypeID, bitsOf(life), stage, state, it.isAlive() ? 1 : 0, counter);
    if (n > 0) written = std::min(written + static_cast<std::size_t>(n), sizeof list - 1);
  };
  for (Game::ItemGateMgr* gates : {Game::itemGateMgr, static_cast<Game::ItemGateMgr*>(Game::ItemDengekiGate::mgr)}) {
    if (gates == nullptr) continue;
    gates->forEach([&](Game::ItemGate& g) { item(g, g.mLife, g.mSegmentsDown, g.getStateID(), g.getCreatureCounter()); });
  }
  if (Game::ItemBarrel::mgr != nullptr) {
    Game::ItemBarrel::mgr->forEach([&](Game::ItemBarrel::Item& b) { item(b, b.mLife, 0, b.getStateID(), 0); });
  }
  if (Game::ItemDownFloor::mgr != nullptr) {
    Game::ItemDownFloor::mgr->forEach([&](Game::ItemDownFloor::Item& f) { item(f, 0.0f, f.mDown, f.getStateID(), f.mWeight); });
  }
  if (Game::ItemRock::mgr != nullptr) {
    Game::ItemRock::mgr->forEach([&](Game::ItemRock::Item& r) { item(r, r.mLife, r.mStage, r.getStateID(), 0); });
  }
  if (Game::ItemBridge::mgr != nullptr) {
    Game::ItemBridge::mgr->forEach([&](Game::ItemBridge::Item& b) {
      const bool building = b.mStageLife != nullptr && b.mStage >= 0 && b.mStage < b.mStageCount;
      item(b, building ? b.mStageLife[b.mStage] : 0.0f, b.mStage, b.getStateID(), b.mStagePauseTimer);
    });
  }
  if (Game::ItemHole::mgr != nullptr) {
    Game::ItemHole::mgr->forEach(
        [&](Game::ItemHole::Item& h) { item(h, 0.0f, 0, h.getStateID(), h.mBlockingBarrel != nullptr ? 1 : 0); });
  }
  if (Game::ItemCave::mgr != nullptr) {
    Game::ItemCave::mgr->forEach(
        [&](Game::ItemCave::Item& c) { item(c, 0.0f, 0, c.getStateID(), c.mBlockingBarrel != nullptr ? 1 : 0); });
  }
  if (Game::ItemBigFountain::mgr != nullptr) {
    Game::ItemBigFountain::mgr->forEach(
        [&](Game::ItemBigFountain::Item& g) { item(g, g.mLife, 0, g.getStateID(), g.isOpen() ? 1 : 0); });
  }
  if (Game::ItemTreasure::mgr != nullptr) {
    Game::ItemTreasure::mgr->forEach(
        [&](Game::ItemTreasure::Item& t) { item(t, t.mDepth, 0, t.getStateID(), t.mPellet != nullptr ? 1 : 0); });
  }
  std::snprintf(out, size, " items %d%s", count, list);
}

// The plant creatures' statistics: " stats bC/D/T dC/D/T/R", the births'
// and deaths' sums of the cave, the day and the total, and the deaths
// since the last reset.
void statisticsDigest(char* out, std::size_t size) {
  std::snprintf(out, size, " stats b%d/%d/%d d%d/%d/%d/%d", Game::BirthMgr::getCave(Game::BirthMgr::kCount - 1),
                Game::BirthMgr::getDay(Game::BirthMgr::kCount - 1),
                Game::BirthMgr::getTotal(Game::BirthMgr::kCount - 1), Game::DeathMgr::getCave(Game::DeathMgr::kAll),
                Game::DeathMgr::getDay(Game::DeathMgr::kAll), Game::DeathMgr::getTotal(Game::DeathMgr::kAll),
                Game::DeathMgr::getDeathsSinceReset());
}

// The floor's nests (onyons, pod, ship): their count and a hash of each
// one's kind, nest kind, position, facing, pending seeds, ship and spot
// states.
std::uint32_t nestDigest(int& count) {
  std::uint32_t hash = 2166136261u;
  count = 0;
  if (Game::ItemOnyon::mgr == nullptr) return hash;
  auto mix = [&hash](const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  };
  Game::ItemOnyon::mgr->forEach([&](Game::Onyon& nest) {
    const Vector3f at = nest.getPosition();
    const std::uint32_t fields[9] = {static_cast<std::uint32_t>(nest.mKind), nest.mOnyonType, bitsOf(at.x),
                                     bitsOf(at.y), bitsOf(at.z), bitsOf(nest.getFaceDir()), nest.mSeedsPending,
                                     nest.mShipState, nest.mSpotState};
    mix(fields, sizeof fields);
    ++count;
  });
  return hash;
}

// The live sprouts, only while there are any: " sprouts N H", a hash of
// each one's position, then " sC/S/E" (colour, state id, head) for each
// in pool order.
void sproutDigest(char* out, std::size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  if (Game::ItemTuffhead::mgr == nullptr) return;
  int live = 0;
  std::uint32_t hash = 2166136261u;
  char list[1024] = "";
  std::size_t written = 0;
  Game::ItemTuffhead::mgr->forEach([&](Game::ItemTuffhead::Item& sprout) {
    if (!sprout.isAlive()) return;
    const Vector3f at = sprout.getPosition();
    const std::uint32_t fields[3] = {bitsOf(at.x), bitsOf(at.y), bitsOf(at.z)};
    for (std::uint32_t field : fields) {
      for (int b = 0; b < 4; ++b) hash = (hash ^ ((field >> (8 * b)) & 0xFFu)) * 16777619u;
    }
    ++live;
    if (written < sizeof list) {
      const int n = std::snprintf(list + written, sizeof list - written, " s%d/%d/%d", sprout.mColour,
                                  sprout.getStateID(), sprout.mHead);
      if (n > 0) written = std::min(sizeof list - 1, written + static_cast<std::size_t>(n));
    }
  });
  if (live > 0) std::snprintf(out, size, " sprouts %d %08" PRIx32 "%s", live, hash, list);
}

// What grows and swarms, only while any of it is on the floor: " growth",
// then each fruit plant's " pS/F/T" (stage, fruit borne, state id), each
// weed or pebble patch's " wN/H" and each insect swarm's " uN/H" (live
// members and a hash of their places).
void growthDigest(char* out, std::size_t size) {
  if (size == 0) return;
  out[0] = '\0';
  char list[1024] = "";
  std::size_t written = 0;
  int count = 0;
  auto put = [&](int n) {
    if (n > 0) written = std::min(sizeof list - 1, written + static_cast<std::size_t>(n));
  };
  auto flock = [&](char tag, Game::BaseFlockMgr* members) {
    ++count;
    if (members == nullptr || written >= sizeof list - 1) return;
    std::uint32_t hash = 2166136261u;
    for (int i = 0; i < members->getMaxObjects(); ++i) {
      if (!members->isActive(i)) continue;
      const Vector3f at = *members->getFlock(i);
      for (std::uint32_t field : {bitsOf(at.x), bitsOf(at.y), bitsOf(at.z)}) {
        for (int b = 0; b < 4; ++b) hash = (hash ^ ((field >> (8 * b)) & 0xFFu)) * 16777619u;
      }
    }
    put(std::snprintf(list + written, sizeof list - written, " %c%d/%08" PRIx32, tag, members->getNumObjects(), hash));
  };
  if (Game::ItemPlant::mgr != nullptr) {
    Game::ItemPlant::mgr->forEach([&](Game::ItemPlant::Item& item) {
      ++count;
      if (written >= sizeof list - 1) return;
      auto& plant = static_cast<Game::ItemPlant::Plant&>(item);
      put(std::snprintf(list + written, sizeof list - written, " p%d/%d/%d", plant.mStage, plant.getFruitCount(),
                        plant.getStateID()));
    });
  }
  if (Game::ItemWeed::mgr != nullptr) {
    Game::ItemWeed::mgr->forEach([&](Game::ItemWeed::Item& weeds) { flock('w', weeds.mFlockMgr); });
  }
  if (Game::ItemUjamushi::mgr != nullptr) {
    Game::ItemUjamushi::mgr->forEach([&](Game::ItemUjamushi::Item& swarm) { flock('u', swarm.mFlockMgr); });
  }
  if (count > 0) std::snprintf(out, size, " growth%s", list);
}

// The live enemies: their count and a hash of each one's type, position,
// facing, life and state; `states` lists each one's type and state name.
std::uint32_t enemyDigest(int& count, char* states, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  count = 0;
  if (size > 0) states[0] = '\0';
  if (Game::generalEnemyMgr == nullptr) return hash;
  std::size_t written = 0;
  for (CNode* n = Game::generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    Game::EnemyMgrBase* mgr = static_cast<Game::EnemyMgrNode*>(n)->mMgr;
    if (mgr == nullptr || mgr->mNumObjects == 0) continue;
    Iterator<Game::EnemyBase> it(mgr);
    for (it.first(); !it.isDone(); it.next()) {
      Game::EnemyBase* enemy = *it;
      const Vector3f at = enemy->getPosition();
      const std::uint32_t fields[7] = {static_cast<std::uint32_t>(enemy->getEnemyTypeID()),
                                       bitsOf(at.x),
                                       bitsOf(at.y),
                                       bitsOf(at.z),
                                       bitsOf(enemy->getFaceDir()),
                                       bitsOf(enemy->mLife),
                                       static_cast<std::uint32_t>(enemy->getCurrStateID())};
      for (std::uint32_t field : fields) {
        for (int b = 0; b < 4; ++b) hash = (hash ^ ((field >> (8 * b)) & 0xFFu)) * 16777619u;
      }
      ++count;
      const char* state = enemy->mCurrentState != nullptr ? enemy->mCurrentState->mName : "-";
      if (written < size) {
        const int n2 = std::snprintf(states + written, size - written, " %d:%s", enemy->getEnemyTypeID(), state);
        if (n2 > 0) written += static_cast<std::size_t>(n2);
      }
    }
  }
  return hash;
}

// The enemy music of the current sound scene: how many enemies the
// presence (approach) and the battle directors list. Only while either
// lists one, so lines without enemies near a captain stay as they were.
void enemyMusicDigest(char* out, std::size_t size) {
  if (size > 0) out[0] = '\0';
  if (!TSM::hasCurrentSoundScene()) return;
  const TSM::ListDirectorActor* presence = TSM::getActorList(TSM::getPresenceDirector());
  const TSM::ListDirectorActor* battle = TSM::getActorList(TSM::getBattleDirector());
  const std::uint32_t near = presence != nullptr ? presence->mObjects.getNumLinks() : 0;
  const std::uint32_t fighting = battle != nullptr ? battle->mObjects.getNumLinks() : 0;
  if (near == 0 && fighting == 0) return;
  std::snprintf(out, size, " music %" PRIu32 " %" PRIu32, near, fighting);
}

// A line of the trace being filled: " ..." fields appended while they fit
// (a field that does not fit is cut), and whether any field was given.
struct TraceLine {
  char* out;
  std::size_t size;
  std::size_t written = 0;
  bool any = false;

  TraceLine(char* buffer, std::size_t capacity) : out(buffer), size(capacity) {
    if (size > 0) out[0] = '\0';
  }
  template <typename... Args>
  void add(const char* format, Args... args) {
    any = true;
    if (written >= size) return;
    const int n = std::snprintf(out + written, size - written, format, args...);
    if (n > 0) written = std::min(size - 1, written + static_cast<std::size_t>(n));
  }
};

// Writes a trace line of its own, "NAME tick T" and the line's text, when
// anything went on it this tick.
void reportOwnLine(const char* name, const TraceLine& line) {
  if (line.any) qstl::os::report("%s tick %" PRIu32 "%s\n", name, qstl::harness::current_tick(), line.out);
}

// Fills a line of `Size` characters with `digest` and writes it as above.
template <std::size_t Size, typename Digest>
void reportDigestLine(const char* name, Digest digest) {
  char text[Size];
  TraceLine line(text, sizeof text);
  digest(line);
  reportOwnLine(name, line);
}

// One walk over the live enemies for the lines of their own, each enemy
// with its place among the live enemies of its manager:
// - `swaying`: the plants that sway this tick, " TYPE:I" for each (a plant
//   has no state, and its sway leaves the enemy digest as it was);
// - `following`: the enemies tuffs follow, " type:index/count/reach" for
//   each that live tuffs follow, reach the farthest follower's distance
//   over the ground in steps of 50 (rounded down);
// - `hurt`: the enemies below their full life, " type:index/life" for
//   each, the life rounded down to a whole number;
// - `foes`: every live enemy, " type:index/state/x/z/life", its position
//   over the ground and its life rounded to whole units, so one of two of
//   a kind can be followed;
// - `fires`: each FireVodizo's fire, " 33:index/1" while it burns, "/0"
//   once water has put it out;
// - `clinging`: " type:index/count" for each enemy live tuffs cling to;
// - `attacks`: each BigTreasure whose element attack runs or whose shots
//   are still in flight, " 73:index/ATTACK/N/E/F/G/W": the attack running
//   ("elec", "fire", "gas", "water", "-" once stopped), the nodes in
//   flight and the captains and tuffs hit so far by each element.
// A line with no field stays empty (its `any` false).
void enemyLineDigests(TraceLine& swaying, TraceLine& following, TraceLine& hurt, TraceLine& foes, TraceLine& fires,
                      TraceLine& clinging, TraceLine& attacks) {
  if (Game::generalEnemyMgr == nullptr) return;
  Game::TuffMgr* tuffs = Game::tuffMgr;
  for (CNode* n = Game::generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    Game::EnemyMgrBase* mgr = static_cast<Game::EnemyMgrNode*>(n)->mMgr;
    if (mgr == nullptr || mgr->mNumObjects == 0) continue;
    Iterator<Game::EnemyBase> it(mgr);
    int index = 0;
    for (it.first(); !it.isDone(); it.next(), ++index) {
      Game::EnemyBase* enemy = *it;
      auto* plant = dynamic_cast<Game::Plants::Obj*>(enemy);
      if (plant != nullptr && plant->mIsSwaying) swaying.add(" %d:%d", plant->getEnemyTypeID(), index);
      if (enemy->mLife < enemy->mMaxLife) {
        hurt.add(" %d:%d/%d", enemy->getEnemyTypeID(), index, static_cast<int>(std::floor(enemy->mLife)));
      }
      const Vector3f where = enemy->getPosition();
      const char* state = enemy->mCurrentState != nullptr ? enemy->mCurrentState->mName : "-";
      foes.add(" %d:%d/%s/%ld/%ld/%ld", enemy->getEnemyTypeID(), index, state, std::lround(where.x), std::lround(where.z),
               std::lround(enemy->mLife));
      if (auto* fire = dynamic_cast<Game::FireVodizo::Obj*>(enemy)) {
        fires.add(" %d:%d/%d", fire->getEnemyTypeID(), index, fire->mBurning ? 1 : 0);
      }
      if (auto* boss = dynamic_cast<Game::BigTreasure::Obj*>(enemy); boss != nullptr && boss->mAttackMgr != nullptr) {
        Game::BigTreasure::AttackMgr& a = *boss->mAttackMgr;
        const int flying = a.mFireActiveList.getChildCount() + a.mGasActiveList.getChildCount() +
                           a.mWaterActiveList.getChildCount() + a.mElecActiveList.getChildCount();
        const char* running = a.mElecActive    ? "elec"
                              : a.mFireActive  ? "fire"
                              : a.mGasActive   ? "gas"
                              : a.mWaterActive ? "water"
                                               : "-";
        if (running[0] != '-' || flying > 0) {
          attacks.add(" %d:%d/%s/%d/%d/%d/%d/%d", boss->getEnemyTypeID(), index, running, flying, a.mHits[0], a.mHits[1],
                      a.mHits[2], a.mHits[3]);
        }
      }
      if (tuffs == nullptr) continue;
      int count = 0;
      int clung = 0;
      float reach = 0.0f;
      for (int i = 0; i < tuffs->mMax; ++i) {
        if (!tuffs->isLive(i)) continue;
        if (tuffs->mArray[i].mStickTarget == enemy) ++clung;
        if (!tuffs->mArray[i].isFollowing(enemy)) continue;
        const Vector3f p = tuffs->mArray[i].getPosition();
        const float dx = p.x - where.x;
        const float dz = p.z - where.z;
        reach = std::max(reach, std::sqrt(dx * dx + dz * dz));
        ++count;
      }
      if (count > 0) {
        following.add(" %d:%d/%d/%d", enemy->getEnemyTypeID(), index, count, static_cast<int>(reach / 50.0f) * 50);
      }
      if (clung > 0) clinging.add(" %d:%d/%d", enemy->getEnemyTypeID(), index, clung);
    }
  }
}

// The walls met since the last tick: " ground N" the wall contacts of the
// ground map's moves (read and cleared here), and " pellet CODE/COUNT" for
// each carried pellet whose wall counter runs; no field with neither.
void wallDigest(TraceLine& walls) {
  if (Game::mapMgr != nullptr && Game::mapMgr->mWallHits > 0) {
    walls.add(" ground %u", Game::mapMgr->mWallHits);
    Game::mapMgr->mWallHits = 0;
  }
  if (Game::pelletMgr != nullptr) {
    Game::pelletMgr->forEach([&](Game::Pellet& pellet) {
      if (!pellet.isAlive() || pellet.mWallCounter <= 0) return;
      walls.add(" pellet %x/%d", static_cast<unsigned>(Game::makeIndexCode(pellet.mListKind, pellet.mConfigIndex)),
                static_cast<int>(pellet.mWallCounter));
    });
  }
}

// A floor's ways out: " hole X/Z" for each exit hole and " geyser X/Z"
// for each geyser, their places over the ground in whole units; no field
// on a floor without them.
void exitDigest(TraceLine& exits) {
  if (Game::ItemHole::mgr != nullptr) {
    Game::ItemHole::mgr->forEach([&](Game::ItemHole::Item& h) {
      const Vector3f p = h.getPosition();
      exits.add(" hole %ld/%ld", std::lround(p.x), std::lround(p.z));
    });
  }
  if (Game::ItemBigFountain::mgr != nullptr) {
    Game::ItemBigFountain::mgr->forEach([&](Game::ItemBigFountain::Item& g) {
      const Vector3f p = g.getPosition();
      exits.add(" geyser %ld/%ld", std::lround(p.x), std::lround(p.z));
    });
  }
}

// The map's water: " boxes N drawn D copied C", its box count, the box
// models entered for drawing and the frame copies their water showed
// since the last tick (read and cleared here); no field while the map
// holds no water and none was drawn.
void waterDigest(TraceLine& water) {
  Game::SeaMgr* sea = Game::mapMgr != nullptr ? Game::mapMgr->mSeaMgr : nullptr;
  if (sea == nullptr) return;
  const int boxes = sea->getChildCount();
  if (boxes > 0 || sea->mEnteredBoxes > 0) {
    water.add(" boxes %d drawn %u copied %u", boxes, sea->mEnteredBoxes, sea->mCopiedFrames);
  }
  sea->mEnteredBoxes = 0;
  sea->mCopiedFrames = 0;
}

// The breathing tanks' jets: for each tank whose jet is out,
// " TYPE:I/X/Z/F/R/C", its place in its manager, its mouth over the ground
// and its face direction in whole units and degrees, the jet's reach for
// the hit test in whole units and 1 when a wall or floor has cut it (0
// while it may still grow); then " t:K/A/S" for each live tuff in the
// jet's path at full length (within the hit half-width across and up,
// ahead of the mouth closer than the full range): its index, its distance
// along the jet in whole units and its state id. No field while no jet is
// out.
void jetDigest(TraceLine& jets) {
  if (Game::generalEnemyMgr == nullptr) return;
  for (CNode* n = Game::generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    Game::EnemyMgrBase* mgr = static_cast<Game::EnemyMgrNode*>(n)->mMgr;
    if (mgr == nullptr || mgr->mNumObjects == 0) continue;
    Iterator<Game::EnemyBase> it(mgr);
    int index = 0;
    for (it.first(); !it.isDone(); it.next(), ++index) {
      auto* tank = dynamic_cast<Game::Tank::Obj*>(*it);
      if (tank == nullptr || !tank->mIsBreathing) continue;
      const Game::EnemyParmsBase::Parms& g = tank->parms()->mGeneral;
      const float range = g.mAttackRange();
      const float width = g.mAttackHitRange();
      const bool cut = tank->mBreathLimit < 1.0f;
      const float reach = range * tank->mBreathRatio + (cut ? 2.5f : 0.0f);
      const Vector3f mouth = tank->mMouthPosition;
      const float f = tank->mFaceDir;
      jets.add(" %d:%d/%ld/%ld/%ld/%ld/%d", tank->getEnemyTypeID(), index, std::lround(mouth.x), std::lround(mouth.z),
               std::lround(f * 180.0f / 3.14159265f), std::lround(reach), cut ? 1 : 0);
      const float s = sinByTable(f);
      const float c = cosByTable(f);
      Game::TuffMgr* tuffs = Game::tuffMgr;
      for (int i = 0; tuffs != nullptr && i < tuffs->mMax; ++i) {
        if (!tuffs->isLive(i)) continue;
        const Vector3f p = tuffs->mArray[i].getPosition() - mouth;
        const float along = p.x * s + p.z * c;
        const float across = p.z * s - p.x * c;
        if (std::fabs(p.y) >= width || std::fabs(across) >= width || along <= 0.0f || along >= range) continue;
        jets.add(" t:%d/%ld/%d", i, std::lround(along), tuffs->mArray[i].getStateID());
      }
    }
  }
}

// The MiniHoudais' shells in flight: " TYPE:I/V" for each MiniHoudai with
// a shell in the air (its place in its manager and the volleys it has
// fired), then each shell as " s:X/Y/Z", its place in whole units, in
// launch order. No field while no shell flies.
void shellDigest(TraceLine& shells) {
  if (Game::generalEnemyMgr == nullptr) return;
  for (CNode* n = Game::generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) {
    Game::EnemyMgrBase* mgr = static_cast<Game::EnemyMgrNode*>(n)->mMgr;
    if (mgr == nullptr || mgr->mNumObjects == 0) continue;
    Iterator<Game::EnemyBase> it(mgr);
    int index = 0;
    for (it.first(); !it.isDone(); it.next(), ++index) {
      auto* gun = dynamic_cast<Game::MiniHoudai::Obj*>(*it);
      if (gun == nullptr || gun->mLauncher.mActiveShells.getChild() == nullptr) continue;
      shells.add(" %d:%d/%d", gun->getEnemyTypeID(), index, gun->mLauncher.mVolleys);
      for (CNode* s = gun->mLauncher.mActiveShells.getChild(); s != nullptr; s = s->getNext()) {
        const Vector3f p = static_cast<Game::MiniHoudai::MiniHoudaiShotGunNode*>(s)->mPosition;
        shells.add(" s:%ld/%ld/%ld", std::lround(p.x), std::lround(p.y), std::lround(p.z));
      }
    }
  }
}

// The bridges with a built stage: " TYPE:I/S/D" for each, its place in
// its manager, its built stages and the damage its front stage has taken
// from the enemies eating it, in whole units (the stage falls once it
// reaches the stage's strength). No field while no bridge has a stage.
void bridgeDigest(TraceLine& bridges) {
  if (Game::ItemBridge::mgr == nullptr) return;
  int index = 0;
  Game::ItemBridge::mgr->forEach([&](Game::ItemBridge::Item& b) {
    if (b.mStage > 0 && b.mStageLife != nullptr) {
      bridges.add(" %d:%d/%d/%ld", b.mObjectTypeID, index, b.mStage, std::lround(b.mStageLife[b.mStage - 1]));
    }
    ++index;
  });
}

// The live tuffs' places: " I/S/X/Z" for each, its index in the tuff
// manager, its state id and its position over the ground in whole units;
// no field while no tuff lives.
void tuffPlaceDigest(TraceLine& places) {
  Game::TuffMgr* tuffs = Game::tuffMgr;
  for (int i = 0; tuffs != nullptr && i < tuffs->mMax; ++i) {
    if (!tuffs->isLive(i)) continue;
    const Vector3f p = tuffs->mArray[i].getPosition();
    places.add(" %d/%d/%ld/%ld", i, tuffs->mArray[i].getStateID(), std::lround(p.x), std::lround(p.z));
  }
}

// The tuffs the enemies have killed in the story: " KIND:N" for each
// enemy kind credited with a tuff's death (the play data's kill counts);
// no field while none is.
void tuffKillDigest(TraceLine& kills) {
  if (Game::playData == nullptr) return;
  for (int kind = 0; kind < Game::TekiStat::Mgr::kCount; ++kind) {
    const std::int32_t count = Game::playData->mTekiStat.mInfos[kind].mTuffKillCount;
    if (count > 0) kills.add(" %d:%d", kind, static_cast<int>(count));
  }
}

// The emitters made since the last tick: " emitter ID at X Y Z" for each
// kept, its resource id and where it was made, then " more N" for any past
// those; no field while none was made.
void emitterDigest(TraceLine& emitters) {
  if (ParticleMgr::sInstance == nullptr) return;
  ParticleMgr::MadeEmitter made[ParticleMgr::kMadeKept];
  const int count = ParticleMgr::sInstance->takeMadeEmitters(made);
  for (int i = 0; i < count && i < ParticleMgr::kMadeKept; ++i) {
    const Vector3f& p = made[i].mPosition;
    emitters.add(" emitter %u at %.1f %.1f %.1f", static_cast<unsigned>(made[i].mId), static_cast<double>(p.x),
                 static_cast<double>(p.y), static_cast<double>(p.z));
  }
  if (count > ParticleMgr::kMadeKept) emitters.add(" more %d", count - ParticleMgr::kMadeKept);
}

// The captains whose sound object still holds its held loop: " navi I"
// for each; no field while none does.
void heldLoopDigest(TraceLine& held) {
  for (int i = 0; Game::naviMgr != nullptr && i < Game::naviMgr->getCapacity(); ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    if (navi == nullptr || navi->mSoundObj == nullptr || !navi->mSoundObj->holdsHeldLoop()) continue;
    held.add(" navi %d", static_cast<int>(navi->mNaviIndex));
  }
}

// The captains a cut scene's own animation moves: " navi I/L/M" for each,
// its level-of-detail byte and its layout byte; no field while none is.
void movieDetailDigest(TraceLine& detail) {
  for (int i = 0; Game::naviMgr != nullptr && i < Game::naviMgr->getCapacity(); ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    if (navi == nullptr || !navi->isMovieMotion()) continue;
    detail.add(" navi %d/%d/%d", static_cast<int>(navi->mNaviIndex), static_cast<int>(navi->mLod),
               static_cast<int>(navi->mLayoutLod));
  }
}

}  // namespace

void t2_trace_enemy_heap() {
  if (!qstl::harness::tick_trace() || Game::generalEnemyMgr == nullptr) return;
  int managers = 0;
  for (CNode* n = Game::generalEnemyMgr->mMgrNodes.getChild(); n != nullptr; n = n->getNext()) ++managers;
  qstl::os::report("enemy heap %" PRId32 " managers %d\n", Game::generalEnemyMgr->mHeapSize, managers);
}

void t2_tick_checksum() {
  Game::installGameStateView();
  qstl::checksum::take_tick_checksum();
  if (!qstl::harness::tick_trace()) return;
  const Game::GameSystem* system = Game::gameSystem;
  const std::int32_t frame = system != nullptr ? system->mFrameCounter : -1;
  const float hour = system != nullptr && system->mTimeMgr != nullptr ? system->mTimeMgr->mHour : 0.0f;
  std::uint32_t hourBits = 0;
  std::memcpy(&hourBits, &hour, sizeof hourBits);
  qstl::rng::Counters counters;
  qstl::rng::get_counters(&counters);
  int tuffs = 0;
  const std::uint32_t tuffHash = tuffDigest(tuffs);
  // The grown tuffs, only while there are any: " grown B/F", the buds and
  // the flowers.
  char grown[32] = "";
  int buds = 0;
  int flowers = 0;
  for (int i = 0; Game::tuffMgr != nullptr && i < Game::tuffMgr->mMax; ++i) {
    if (!Game::tuffMgr->isLive(i)) continue;
    const int head = Game::tuffMgr->mArray[i].mHappa;
    buds += head == Game::ItemTuffhead::kBud ? 1 : 0;
    flowers += head == Game::ItemTuffhead::kFlower ? 1 : 0;
  }
  if (buds + flowers > 0) std::snprintf(grown, sizeof grown, " grown %d/%d", buds, flowers);
  // The tuffs drinking honey and blooming after it, only while there are
  // any: " drink A/G".
  char drink[32] = "";
  int drinking = 0;
  int blooming = 0;
  for (int i = 0; Game::tuffMgr != nullptr && i < Game::tuffMgr->mMax; ++i) {
    if (!Game::tuffMgr->isLive(i)) continue;
    const int state = Game::tuffMgr->mArray[i].getStateID();
    drinking += state == Game::TUFF_Absorb ? 1 : 0;
    blooming += state == Game::TUFF_Growup ? 1 : 0;
  }
  if (drinking + blooming > 0) std::snprintf(drink, sizeof drink, " drink %d/%d", drinking, blooming);
  // The tuffs drowning, only while there are any: " drown N".
  int drowning = 0;
  for (int i = 0; Game::tuffMgr != nullptr && i < Game::tuffMgr->mMax; ++i) {
    if (Game::tuffMgr->isLive(i) && Game::tuffMgr->mArray[i].getStateID() == Game::TUFF_Drown) ++drowning;
  }
  if (drowning > 0) {
    const std::size_t used = std::strlen(drink);
    std::snprintf(drink + used, sizeof drink - used, " drown %d", drowning);
  }
  char work[160];
  workDigest(work, sizeof work);
  // The captains: index, position, life (float bits), alive, state and
  // sprays.
  char captains[256] = "";
  int written = 0;
  for (int i = 0; Game::naviMgr != nullptr && i < Game::naviMgr->getCapacity(); ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    if (navi == nullptr || written < 0 || written >= static_cast<int>(sizeof captains)) continue;
    const Vector3f p = navi->getPosition();
    written += std::snprintf(captains + written, sizeof captains - static_cast<std::size_t>(written),
                             " navi %d %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %d %d %d %d",
                             navi->mNaviIndex, bitsOf(p.x), bitsOf(p.y), bitsOf(p.z), bitsOf(navi->mLife),
                             navi->isAlive() ? 1 : 0, navi->getStateID(), navi->mSprays[0], navi->mSprays[1]);
  }
  // The captains wading, only while one is in water: " wading I".
  for (int i = 0; Game::naviMgr != nullptr && i < Game::naviMgr->getCapacity(); ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    if (navi == nullptr || !navi->inWater() || written < 0 || written >= static_cast<int>(sizeof captains)) continue;
    written += std::snprintf(captains + written, sizeof captains - static_cast<std::size_t>(written), " wading %d",
                             navi->mNaviIndex);
  }
  // The cursors, only on a disc with the cursor model: each captain's
  // cursor point and whether this tick's draw entered his cursor.
  char cursors[224] = "";
  written = 0;
  for (int i = 0; Game::naviMgr != nullptr && i < Game::naviMgr->getCapacity(); ++i) {
    Game::Navi* navi = Game::naviMgr->getAt(i);
    if (navi == nullptr || navi->mCursorModel == nullptr || navi->mWhistle == nullptr || written < 0 ||
        written >= static_cast<int>(sizeof cursors)) {
      continue;
    }
    const Vector3f c = navi->mWhistle->mPosition;
    written += std::snprintf(cursors + written, sizeof cursors - static_cast<std::size_t>(written),
                             " cursor %d %08" PRIx32 " %08" PRIx32 " %08" PRIx32 " %d", navi->mNaviIndex, bitsOf(c.x),
                             bitsOf(c.y), bitsOf(c.z), navi->mCursorDrawn);
  }
  char music[48];
  enemyMusicDigest(music, sizeof music);
  // A generated cave floor: its serialised hash.
  char floor[32] = "";
  if (auto* generated = dynamic_cast<Game::Cave::GeneratedRandMapMgr*>(Game::Cave::randMapMgr)) {
    std::snprintf(floor, sizeof floor, " floor %016" PRIx64, generated->floorHash());
  }
  int nestCount = 0;
  const std::uint32_t nestHash = nestDigest(nestCount);
  char sprouts[1100];
  sproutDigest(sprouts, sizeof sprouts);
  char growth[1100];
  growthDigest(growth, sizeof growth);
  // Enemies only while there are any: the state names follow the hash.
  int enemyCount = 0;
  // Room for every state name of a floor with swarms (a few hundred).
  char enemyStates[2048];
  const std::uint32_t enemyHash = enemyDigest(enemyCount, enemyStates, sizeof enemyStates);
  char enemies[2100] = "";
  if (enemyCount > 0) {
    std::snprintf(enemies, sizeof enemies, " enemies %d %08" PRIx32 "%s", enemyCount, enemyHash, enemyStates);
  }
  // Room for a floor's gates, obstacles and ways out (a few dozen).
  char items[2100];
  obstacleDigest(items, sizeof items);
  char versus[384];
  versusDigest(versus, sizeof versus);
  // Room for a crowded floor's pellets (a few dozen).
  char pellets[4096];
  pelletDigest(pellets, sizeof pellets);
  char stats[96];
  statisticsDigest(stats, sizeof stats);
  qstl::os::report("world tick %" PRIu32 " frame %" PRId32 " hour %08" PRIx32 " draws %" PRIu64 " rng %08" PRIx32
                   " tuffs %d %08" PRIx32 "%s%s%s%s%s%s%s nests %d %08" PRIx32 "%s%s%s%s%s%s%s\n",
                   qstl::harness::current_tick(), frame, hourBits, counters.sim, qstl::rng::get_sim_state(), tuffs,
                   tuffHash, grown, drink, work, captains, cursors, music, floor, nestCount, nestHash, sprouts, growth, items, pellets,
                   stats, enemies, versus);
  // The swaying plants and the tuffs following enemies on lines of their
  // own.
  char swaying[512];
  char following[512];
  TraceLine swayLine(swaying, sizeof swaying);
  TraceLine followLine(following, sizeof following);
  char hurting[512];
  TraceLine hurtLine(hurting, sizeof hurting);
  char foes[2048];
  TraceLine foeLine(foes, sizeof foes);
  char fires[256];
  TraceLine fireLine(fires, sizeof fires);
  char clinging[512];
  TraceLine clingLine(clinging, sizeof clinging);
  char attacking[256];
  TraceLine attackLine(attacking, sizeof attacking);
  enemyLineDigests(swayLine, followLine, hurtLine, foeLine, fireLine, clingLine, attackLine);
  reportOwnLine("plant", swayLine);
  // The emitters the particle manager made since the last tick, on a line
  // of their own: " emitter ID at X Y Z" for each, and " more N" for those
  // past the ones kept.
  reportDigestLine<640>("particle", emitterDigest);
  // Each enemy's place, state, position and life, and whether each
  // FireVodizo burns, on lines of their own.
  reportOwnLine("foe", foeLine);
  reportOwnLine("fire", fireLine);
  reportOwnLine("follow", followLine);
  // The enemies hurt, on a line of their own.
  reportOwnLine("hurt", hurtLine);
  // The enemies tufflets cling to, on a line of their own.
  reportOwnLine("cling", clingLine);
  // The BigTreasure's element attacks on a line of their own.
  reportOwnLine("attack", attackLine);
  // The walls met on a line of their own.
  reportDigestLine<512>("wall", wallDigest);
  // The floor's ways out on a line of their own.
  reportDigestLine<256>("exit", exitDigest);
  // The map's water boxes and their drawing on a line of their own.
  reportDigestLine<96>("water", waterDigest);
  // The tanks' jets and the tuffs in their way on a line of their own.
  reportDigestLine<1024>("jet", jetDigest);
  // The live tuffs' places and states on a line of their own.
  reportDigestLine<2048>("tuffpos", tuffPlaceDigest);
  // The enemy kinds credited with tuffs' deaths on a line of their own.
  reportDigestLine<1024>("kill", tuffKillDigest);
  // The MiniHoudais' shells in flight on a line of their own.
  reportDigestLine<1024>("shell", shellDigest);
  // The bridges' built stages and their front's damage on a line of their
  // own.
  reportDigestLine<256>("bridge", bridgeDigest);
  // The tuffs lying pressed flat, those blown through the air (by a flick
  // or a blast) and those an element has struck (panicking in fire, water
  // or gas, and dying of a shock), each line only while there are any.
  int pressed = 0;
  int blown = 0;
  int harmed[4] = {};
  for (int i = 0; Game::tuffMgr != nullptr && i < Game::tuffMgr->mMax; ++i) {
    if (!Game::tuffMgr->isLive(i)) continue;
    Game::Tuff& tuff = Game::tuffMgr->mArray[i];
    const int state = tuff.getStateID();
    if (state == Game::TUFF_Pressed) {
      ++pressed;
    } else if (state == Game::TUFF_Blow) {
      ++blown;
    } else if (state == Game::TUFF_DenkiDying) {
      ++harmed[3];
    } else if (state == Game::TUFF_Panic) {
      const int kind = static_cast<Game::TuffPanicState*>(tuff.mCurrentState)->mKind;
      if (kind == Game::PanicStateArg::kFire) ++harmed[0];
      if (kind == Game::PanicStateArg::kWater) ++harmed[1];
      if (kind == Game::PanicStateArg::kGas) ++harmed[2];
    }
  }
  if (pressed > 0) qstl::os::report("press tick %" PRIu32 " tuffs %d\n", qstl::harness::current_tick(), pressed);
  if (blown > 0) qstl::os::report("blow tick %" PRIu32 " tuffs %d\n", qstl::harness::current_tick(), blown);
  if (harmed[0] + harmed[1] + harmed[2] + harmed[3] > 0) {
    qstl::os::report("panic tick %" PRIu32 " fire %d water %d gas %d shock %d\n", qstl::harness::current_tick(),
                     harmed[0], harmed[1], harmed[2], harmed[3]);
  }
  // The captains whose sound object still holds its held loop, and those
  // a cut scene's own animation moves with the level of detail they keep
  // meanwhile, each line while any is.
  reportDigestLine<64>("held", heldLoopDigest);
  reportDigestLine<96>("detail", movieDetailDigest);
}
