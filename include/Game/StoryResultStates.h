// File: Game/StoryResultStates.h
//
// The story's two result states: the day's result after sunset (the
// day's crop paid in, the result list and the tufflet increase built on
// the disc thread, the result cut scene, then the day-end pages until the
// save prompt has answered) and the cave's result when the captains leave
// a cave (the cave's crop paid in and moved into today's, the list with
// the losses, the cave result screen, then the load above ground). Each
// state loads into a heap of its own and gives it back when it ends. Game
// thread (the load jobs run on the disc thread).
#pragma once

#include <cstdint>

#include "Game/ResultTexMgr.h"
#include "Game/SingleGameSection.h"
#include "Game/StateMachine.h"
#include "hd/DispMembers.h"

#include "sysCommonU/ObjectMgr.h"

class Controller;
class QKRExpHeap;

namespace Game {

namespace SingleGame {

// Why the captains left the cave: the entry kind of the load above
// ground.
struct CaveResultArg : public StateArg {
  explicit CaveResultArg(std::int16_t reason) : mReason(reason) {}
  std::int16_t mReason;
};

// The rows of a result list in the state heap: for each item kind, then
// each treasure kind, with a count (or a loss), and one row for all the
// corpses. Shared by both result states.
class ResultRows {
 public:
  // Appends the rows to the holder; `textures` gives the icons (none
  // without). With `lost` each row carries its kind's loss and is made for
  // a loss alone too; the corpse row carries `corpseExtra`. The counts are
  // added to `collected` when given. Whether a row was made.
  static bool build(Result::TNode& holder, ResultTexMgr::Mgr* textures, PelletCropMemory& crop,
                    PelletCropMemory* lost, std::int32_t corpseExtra, std::int32_t* collected);
};

class MainResultState : public State {
 public:
  enum Stage : std::int32_t { kLoading = 0, kMovie = 2, kScreens = 3, kLeaving = 4 };
  // Frames of the result cut scene before the pages open (A opens them
  // at once).
  static constexpr int kMovieFrames = 199;
  // The state heap: the result pictures and the rows.
  static constexpr std::uint32_t kHeapSize = 2u << 20;

  MainResultState();
  ~MainResultState() override;
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;
  void onMovieDone(SingleGameSection& section, MovieConfig* config, std::uint32_t, std::uint32_t) override;

  // The load job (on the disc thread): the result pictures, the result
  // list, the tufflet increase.
  void loadJob();

  std::int32_t mStage = kLoading;
  std::int32_t mFrameCount = 0;
  float mLeaveTimer = 0.0f;
  // The pages have answered that they are done (the save prompt's end).
  bool mPagesDone = false;
  ResultTexMgr::Mgr* mTextures = nullptr;
  Result::TNode* mResults = nullptr;
  hd::Screen::IncPData mIncrease;
  // The day's mail kind, chosen from the money when the pages open.
  std::int32_t mMailKind = 0;
  TObjectNode<GenericObjectMgr>* mPelletEntry = nullptr;
  // The enemies' heap, emptied at the start: the mail makes its icons'
  // heap in it (none without an enemy heap: no new mail that day).
  QKRHeap* mMailHeap = nullptr;
  QKRExpHeap* mHeap = nullptr;
  QKRHeap* mParentHeap = nullptr;
  Controller* mPad = nullptr;
  SingleGameSection* mSection = nullptr;
  // The record the pages were opened with (each page keeps a copy).
  hd::Screen::DispDayEndResult mRecord;
  Delegate<MainResultState> mLoadJob{this, &MainResultState::loadJob};

 private:
  void openPages(SingleGameSection& section);
  void updatePlay(SingleGameSection& section);
  void startLeaving();
  // The screens closed, the pellets' entry back, the state heap given
  // back (once).
  void release(SingleGameSection& section);
  // Released, the map unloaded, on to the next state.
  void leave(SingleGameSection& section, int next);
};

class CaveResultState : public State {
 public:
  enum Stage : std::int32_t { kUnload = 0, kLoading = 1, kOpening = 2, kScreen = 3 };
  static constexpr int kSoundScene = 9;

  CaveResultState();
  ~CaveResultState() override;
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;

  // The load job (on the disc thread): the result pictures, the capture
  // texture, the result list and the sound scene.
  void loadJob();

  std::int16_t mReason = 0;
  std::int32_t mStage = kUnload;
  float mTimer = 0.0f;
  // At least one row was made.
  bool mAnyEntry = false;
  bool mHasSoundScene = false;
  ResultTexMgr::Mgr* mTextures = nullptr;
  Result::TNode* mResults = nullptr;
  QKRExpHeap* mHeap = nullptr;
  QKRHeap* mParentHeap = nullptr;
  Controller* mPad = nullptr;
  SingleGameSection* mSection = nullptr;
  hd::Screen::DispCaveResult mRecord;
  Delegate<CaveResultState> mLoadJob{this, &CaveResultState::loadJob};

 private:
  void openResult(SingleGameSection& section);
};

}  // namespace SingleGame
}  // namespace Game
