// File: Game/GameSystem.h
//
// The world object of one game section. It registers every object manager
// of the world (captains, tuffs, pellets, items, enemies, the map ...) and
// drives them through its own `GenericObjectMgr` face in registration
// order, gating animation and simulation by the pause and the menu freeze;
// it keeps the frame counter, the pause with its arming delay, the menu
// freeze and the movie pause, the game mode and the world flags; and it
// reaches the running section for fades, draw-buffer selection and the
// light manager. One live instance, `Game::gameSystem`, set by the section
// right after construction. Game thread only.
#pragma once

#include <cstdint>

#include "sysCommonU/ObjectMgr.h"

namespace Game {

class AIConstants;
class BaseGameSection;
class DynParticleMgr;
class GameLightMgr;
class TimeMgr;

enum GameMode : std::uint32_t {
  kModeStory = 0,
  kModeVersus = 1,
  kModeChallenge1P = 2,
  kModeChallenge2P = 3,
  kModePictureBook = 4,
};

class GameSystem : public NodeObjectMgr<GenericObjectMgr> {
 public:
  // World flags.
  static constexpr std::uint8_t kFloorReady = 0x01;
  static constexpr std::uint8_t kPlayStarted = 0x02;
  static constexpr std::uint8_t kNoCollision = 0x04;
  static constexpr std::uint8_t kNewTuffMet = 0x08;
  static constexpr std::uint8_t kDayEnding = 0x10;
  static constexpr std::uint8_t kPlayActive = 0x20;
  // The frame counter runs 0 .. kFrameCounterMax and back to 0.
  static constexpr std::int32_t kFrameCounterMax = 0x40000000;

  // The empty registry; creates the world's global parameter objects that
  // do not exist yet (the cell-manager and dynamics parameters and the
  // optimise controller).
  explicit GameSystem(BaseGameSection* section);
  ~GameSystem() override;

  // Clears the frame state and flags, resets the statistics, makes the
  // dynamic-particle pool (512), the AI constants and the sticker
  // snapshot storage, and the day clock
  // from "user/Tresh/time/time.ini", stopped. The game system owns the
  // pool and the constants.
  void init();

  virtual void startFrame();
  virtual void endFrame();
  virtual void frameHook() {}
  virtual void startWipeOut(float duration);
  virtual void startWipeIn(float duration);
  virtual void startWipeOutIn(float duration);
  virtual void setBlackScreen();
  virtual void clearBlackScreen();

  // Frames since an earlier counter value, across the wrap.
  int framesSince(int frame) const;

  // Returns the previous paused value, or true without change when the
  // pause already holds and p is true.
  bool setPause(bool paused, const char* reason, int delay);
  bool paused() const { return mIsPaused != 0; }
  bool isPausedSoft() const { return mIsPaused != 0 && mPauseDelay == 0; }
  void setMoviePause(bool on, const char* reason) { mIsMoviePause = on ? 1 : 0; }
  void setMenuFreeze(bool on, const char* reason) { mIsMenuFreeze = on ? 1 : 0; }

  void addObjectMgr(GenericObjectMgr* mgr) { add(mgr); }
  // Unlinks the first node holding the manager (the node is not freed).
  void removeObjectMgr(GenericObjectMgr* mgr) { detachObjectMgr(mgr); }
  // Unlinks and returns the node holding the manager, null when none.
  TObjectNode<GenericObjectMgr>* detachObjectMgr(GenericObjectMgr* mgr);
  void addObjectMgrNode(TObjectNode<GenericObjectMgr>* node) { mNode.add(node); }

  // Draw buffer 0 to 9 of the section ("T2Assert" above 9).
  void setDrawBuffer(int index);
  GameLightMgr* getLightMgr();

  bool isMode(GameMode mode) const { return mMode == mode; }
  // In a cave of the story whose id the current section reports as `caveId`.
  bool isStoryCave(std::uint32_t caveId) const;
  bool isVersusMode() const { return mMode == kModeVersus; }
  bool isChallengeMode() const { return mMode == kModeChallenge1P || mMode == kModeChallenge2P; }
  // The two-viewport modes (versus and two-player challenge).
  bool isMultiplayerMode() const { return (mMode & ~2u) == 1; }
  bool isFlag(std::uint8_t flag) const { return (mFlags & flag) != 0; }
  void setFlag(std::uint8_t flag) { mFlags |= flag; }
  void resetFlag(std::uint8_t flag) { mFlags &= static_cast<std::uint8_t>(~flag); }

  // The face the section drives.
  void doAnimation() override;
  void doEntry() override;
  void doSetView(int viewportNo) override;
  void doViewCalc() override;
  void doSimulation(float frameTime) override;
  void doDirectDraw(Graphics&) override {}
  void doViewportDraw(Viewport* viewport) override;
  void loadResources() override {}
  // Empties the registration list; nodes and managers are not freed.
  void resetMgr() override;

  std::uint8_t mFlags = 0;
  TimeMgr* mTimeMgr = nullptr;
  DynParticleMgr* mDynParticleMgr = nullptr;
  AIConstants* mAIConstants = nullptr;
  std::uint32_t mMode = kModeStory;
  std::uint8_t mIsInCave = 0;
  std::uint8_t mIsMenuFreeze = 0;
  std::uint8_t mPauseDelay = 0;
  std::uint8_t mIsPaused = 0;
  std::uint8_t mIsMoviePause = 0;
  // The reason the last setPause gave (null for none).
  const char* mPauseReason = nullptr;
  std::int32_t mFrameCounter = 0;
  void* mFrameBufferTexture = nullptr;
  BaseGameSection* mSection = nullptr;

 private:
  // Whether a manager runs its animation or simulation this frame.
  bool runsThisFrame(GenericObjectMgr& mgr) const;
};

extern GameSystem* gameSystem;

}  // namespace Game
