// File: TSM/DirectorMgr.h
//
// The director managers of directed music: which director drives which of
// the music's tracks, with which fades and distances, and which actor tells
// it when to act. Area and cave music lay their eight directors out by the
// music's track-map record; a follower manager (the extra music of a
// challenge floor) shares the actors of the main music's manager, so its
// directors copy the main ones. The boss themes have two directors, the
// two-player battle theme eight of its own. Also: the accessors through
// which game code reaches a director of the current scene's music, and the
// on/off voter several objects share. Game thread.
#pragma once

#include <cstdint>

#include "TSM/Directors.h"
#include "TSM/TrackMap.h"
#include "TSSystem/Director.h"

namespace TSM {

class DirectorMgr_Scene : public TSSystem::DirectorMgrBase {
 public:
  static constexpr int kDirectors = 8;
  // With `source`, its eight actors are shared (every one must exist).
  explicit DirectorMgr_Scene(DirectorMgr_Scene* source = nullptr);
  ~DirectorMgr_Scene() override;
  TSSystem::DirectorBase* newDirector(int index, TSSystem::DirectedBgm* music) override;
  virtual bool isFollower() const { return mSource != nullptr; }
  virtual TSSystem::DirectorBase* newNumberDirector(std::uint8_t tracks, std::uint8_t mask,
                                                    TSSystem::DirectedBgm* music);
  // Loads the music's track map and copies its record (before the
  // directors are built).
  void readTrackMap(TSSystem::DirectedBgm* music);

  TSSystem::DirectorCopyActor* getActor(int index) const {
    return index >= 0 && index < kDirectors ? mActors[index] : nullptr;
  }

  TSSystem::DirectorCopyActor* mActors[kDirectors] = {};
  DirectorMgr_Scene* mSource;
  TrackMapRecord mRecord{};
};

class DirectorMgr_Scene_AutoBgm : public DirectorMgr_Scene {
 public:
  using DirectorMgr_Scene::DirectorMgr_Scene;
  TSSystem::DirectorBase* newNumberDirector(std::uint8_t tracks, std::uint8_t mask,
                                            TSSystem::DirectedBgm* music) override;
};

// The boss themes: the plant creatures' attack and the tension.
class DirectorMgr_Battle : public TSSystem::DirectorMgrBase {
 public:
  DirectorMgr_Battle() : DirectorMgrBase(2) {}
  // The fader forgets a voter of this manager's attack director.
  ~DirectorMgr_Battle() override;
  // Director 0 gets an any-of voter over the fader's mid bosses (when the
  // fader exists and lists one at least), handed to the fader.
  TSSystem::DirectorBase* newDirector(int index, TSSystem::DirectedBgm* music) override;
};

// The two-player battle theme.
class DirectorMgr_2PBattle : public TSSystem::DirectorMgrBase {
 public:
  DirectorMgr_2PBattle() : DirectorMgrBase(8) {}
  ~DirectorMgr_2PBattle() override;
  TSSystem::DirectorBase* newDirector(int index, TSSystem::DirectedBgm* music) override;

  ListDirectorActor* mLists[8] = {};
};

// Directors of the current scene's main music by role (none where the
// scene has no such director). A missing scene is fatal.
TSSystem::DirectorBase* getEventDirector();
TSSystem::DirectorBase* getTreasureDirector();
TSSystem::DirectorBase* getPresenceDirector();
TSSystem::DirectorBase* getBattleDirector();
TSSystem::DirectorBase* getGroundDirector();
TSSystem::DirectorBase* getNumberDirector();
TSSystem::DirectorBase* getDamageDirector();
TSSystem::DirectorBase* getTempoDirector();
// Versus: directors 3 to 6.
TSSystem::DirectorBase* getVersusDirector(int index);
TSSystem::DirectorBase* getTufBattleDirector();
// The current boss theme's director (none without a scene or a theme).
TSSystem::DirectorBase* getBossDirector(int index);
bool isVersusScene();

// Combines up to 8 voters' wishes for one director: mode 0 on when any
// voted on, mode 1 when all did; the first vote of a voter in a ballot
// counts.
class DirectorVoter : public QKRHeapObject {
 public:
  enum Mode : std::uint8_t { kAny = 0, kAll = 1 };
  // A count of 0 (or above 8) is fatal.
  DirectorVoter(std::uint8_t count, TSSystem::DirectorBase* director, Mode mode);
  void voteOn(int voter);
  void voteOff(int voter);
  // Switches the director, then a new ballot starts.
  void decide();

  std::uint8_t mCount;
  std::uint8_t mMode;
  std::uint8_t mVotes = 0;
  std::uint8_t mVoted = 0;
  TSSystem::DirectorBase* mDirector;
};

}  // namespace TSM
