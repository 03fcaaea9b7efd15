// File: Game/VsSelectionStates.h
//
// The two-player section's title, load and result states. The title
// shows the challenge-course or versus-stage selection (or takes the
// harness's forced stage) and copies the chosen stage into the section;
// the load shows the floor title while the disc thread builds the floor
// (a versus title stays 15 s unless A or Start is pressed once loaded);
// the result scores a finished course into its records and shows it.
// Game thread; the load jobs run on the disc thread.
#pragma once

#include <cstdint>

#include "Game/Challenge2D.h"
#include "Game/VsGameSection.h"
#include "Delvane/DispMembers.h"
#include "sysVTU/Delegate.h"

class Controller;
class QKRHeap;
class QKRSolidHeap;

namespace Game {
namespace VsGame {

class TitleState : public State {
 public:
  enum Step : std::uint8_t { kStart = 0, kLoading = 1, kSelecting = 2, kHolding = 3 };

  // The pads are made with the state: made in a visit they would live in
  // a floor's heap, which goes with the floor.
  TitleState();
  ~TitleState() override;
  void init(VsGameSection* section, StateArg* arg) override;
  void exec(VsGameSection* section) override;
  void cleanup(VsGameSection* section) override;
  void draw(VsGameSection& section, Graphics& graphics) override;

  // The disc thread's part: the sound scene, the course summaries and the
  // stages' name numbers.
  void loadJob();
  // The layout variant port 0's main stick asks for: up 0, right 1, down
  // 2, left -1 past half its length, else -2.
  static int stickVariant(float x, float y, float length);
  // The chosen stage into the section: the mode, the stage, its names,
  // container, sprays and the clock; false (with "T2Assert") when the
  // list has no such stage.
  bool startChallenge(VsGameSection& section, int course, int playType);
  bool startVersus(VsGameSection& section, int stage, int handicap0, int handicap1);

  Controller* mPads[2] = {nullptr, nullptr};
  std::uint8_t mStep = kStart;
  QKRHeap* mParentHeap = nullptr;
  QKRSolidHeap* mHeap = nullptr;
  VsGameSection* mSection = nullptr;
  CourseInfoList mCourseInfos;
  StageNameNumbers mStageNameNumbers;
  // The screens' records while they are open.
  Delvane::DispMemberChallengeSelect mChallengeSelect;
  Delvane::DispMemberVsSelect mVsSelect;
  Delegate<TitleState> mLoadJob{this, &TitleState::loadJob};
  bool mHasSoundScene = false;

 private:
  void openSelection(VsGameSection& section);
  void pollSelection(VsGameSection& section);
  // No selection screen on the disc: the first stage is played.
  void startWithoutScreen(VsGameSection& section);
};

class LoadState : public State {
 public:
  static constexpr float kTitleTime = 15.0f;

  LoadState() : State(kLoad, "VsLoad") {}
  void init(VsGameSection* section, StateArg* arg) override;
  void exec(VsGameSection* section) override;
  void draw(VsGameSection& section, Graphics& graphics) override;

  // Whether the floor's world is built (the disc thread's job is done).
  bool loaded(VsGameSection& section) const;

  std::uint8_t mInCave = 0;
  std::uint8_t mVariant = 0;
  std::uint8_t mNextFloor = 0;
  std::uint8_t mStarted = 0;
  std::uint8_t mLeaving = 0;
  // The floor title was opened.
  std::uint8_t mTitleOpen = 0;
  float mTitleTime = kTitleTime;

 private:
  void openFloorTitle(VsGameSection& section);
};

class ResultState : public State {
 public:
  enum Step : std::uint8_t { kStart = 0, kLoading = 1, kShowing = 2 };

  ResultState();
  ~ResultState() override;
  void init(VsGameSection* section, StateArg* arg) override;
  void exec(VsGameSection* section) override;
  void cleanup(VsGameSection* section) override;
  void draw(VsGameSection& section, Graphics& graphics) override;

  // The course's score and its records: opening the next course on a
  // first clear, the perfect mark without a loss.
  void computeResult(VsGameSection& section);
  void resultJob();

  Controller* mPads[2] = {nullptr, nullptr};
  std::uint8_t mStep = kStart;
  QKRSolidHeap* mHeap = nullptr;
  QKRHeap* mParentHeap = nullptr;
  std::uint8_t mCleared = 0;
  std::int32_t mTuffTotal = 0;
  ChallengeResult mResult;
  Delvane::DispMemberChallengeResult mRecord;
  Delegate<ResultState> mResultJob{this, &ResultState::resultJob};
  bool mHasSoundScene = false;
};

}  // namespace VsGame
}  // namespace Game
