// File: Game/SingleGameStates.h
//
// The story's own states: the day end above ground (its cut scenes by
// cause, the gathering, the tuffs left outside, the take-off music by the
// day's treasures), the load of a course or cave floor behind its title,
// the opening movie, and the ending with its movies, records and the
// question whether to go on. The picture book lives in ZukanState.h.
// Game thread (the load jobs run on the disc thread).
#pragma once

#include <cstdint>

#include "Game/SingleGameSection.h"
#include "Game/StateMachine.h"
#include "Game/TuffContainer.h"

class Controller;
class QKRExpHeap;

namespace Game {

class VMFPlayer;
struct PelletCropMemory;

namespace SingleGame {

// The streamed-movie player as the opening and the endings drive it: the
// game's player (VMFPlayerMovie) or a test's.
class StreamedMovie : public QKRDisposer {
 public:
  virtual void createHeap(QKRHeap* parent) = 0;
  virtual void load(int index) = 0;
  // Loaded and ready to play.
  virtual bool isLoadFinished() = 0;
  virtual void start() = 0;
  virtual bool isFinished() = 0;
  virtual void stop() = 0;
  virtual void update() = 0;
  virtual void draw(Graphics& graphics) = 0;
};

// The game's player, made beside it in the same heap (the heap takes both
// down).
class VMFPlayerMovie : public StreamedMovie {
 public:
  VMFPlayerMovie();
  void createHeap(QKRHeap* parent) override;
  void load(int index) override;
  bool isLoadFinished() override;
  void start() override;
  bool isFinished() override;
  void stop() override;
  void update() override;
  void draw(Graphics& graphics) override;

  VMFPlayer* mPlayer = nullptr;
};

// Why a day ended above ground.
struct DayEndArg : public StateArg {
  enum Cause : std::uint16_t { kNormal = 0, kNoTuffs = 1, kCaptainsDown = 2 };
  explicit DayEndArg(std::uint16_t cause) : mCause(cause) {}
  std::uint16_t mCause;
};

class DayEndState : public State {
 public:
  // The take-off music by the day's collected treasures and items.
  static constexpr std::uint32_t kStreamNone = 0xC0011004;
  static constexpr std::uint32_t kStreamSome = 0xC0011002;
  static constexpr std::uint32_t kStreamMany = 0xC0011003;

  DayEndState() : State(kDayEndState) {}
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;
  void onMovieStart(SingleGameSection& section, MovieConfig* config, std::uint32_t, std::uint32_t) override;
  void onMovieDone(SingleGameSection& section, MovieConfig* config, std::uint32_t, std::uint32_t) override;
  void onMovieCommand(SingleGameSection& section, int command) override;

  // The music of a day that collected `total` treasures and items.
  static std::uint32_t takeOffStream(int total);
  // The day-end scene's variant: 0 for the first captain (or none), for
  // the second 2 once the debt is repaid, else 1.
  static std::uint32_t dayEndVariant();
  // Today's collected treasures and items.
  static int todaysCrops();

  std::uint16_t mCause = 0;
  // 0 waiting for the delay to run down, 1 the first cut scene asked for.
  std::uint16_t mPhase = 0;
  float mDelay = 0.0f;
  // The tuffs lost at this day end (they run from the take-off).
  TuffContainer mLost;

 private:
  // Asks for the first cut scene of the cause; false for a cause that has
  // none (after telling so once).
  bool requestFirstScene(SingleGameSection& section);
  bool mReportedBadCause = false;
};

// What the load state loads.
struct LoadArg : public StateArg {
  LoadArg(std::uint8_t inCave, std::uint8_t keepWorld, std::uint8_t nextFloor, std::int16_t value)
      : mInCave(inCave), mKeepWorld(keepWorld), mNextFloor(nextFloor), mValue(value) {}
  std::uint8_t mInCave;
  std::uint8_t mKeepWorld;
  std::uint8_t mNextFloor;
  std::uint8_t mSpare = 0;
  std::int16_t mValue;
};

// What the game state starts with: the load's value.
struct GameArg : public StateArg {
  GameArg(std::uint8_t fromLoad, std::int16_t value) : mFromLoad(fromLoad), mValue(value) {}
  std::uint8_t mFromLoad;
  std::int16_t mValue;
};

class LoadState : public State {
 public:
  LoadState() : State(kLoadState) {}
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection&) override {}
  void draw(SingleGameSection& section, Graphics& graphics) override;

  std::uint8_t mDrawn = 0;
  std::uint8_t mLoadRequested = 0;
  std::int16_t mValue = 0;
  std::uint8_t mStarted = 0;
  std::uint8_t mInCave = 0;
  std::uint8_t mNextFloor = 0;
  std::uint8_t mKeepWorld = 0;
};

// The opening movie of a new game.
struct MovieArg : public StateArg {
  explicit MovieArg(std::int32_t kind) : mKind(kind) {}
  std::int32_t mKind;
};

class MovieState : public State {
 public:
  static constexpr std::uint32_t kStartButton = 0x1000;
  MovieState();
  ~MovieState() override;
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;
  void leaveMovieFrames();

  std::int32_t mKind = 0;
  Controller* mPad = nullptr;
  QKRHeap* mParentHeap = nullptr;
  QKRExpHeap* mMovieHeap = nullptr;
  StreamedMovie* mPlayer = nullptr;
  std::uint8_t mStarted = 0;
  // Set from init until the movie has ended: its load and its pictures run
  // on their own threads and the retrace clock, so those frames are no
  // game ticks.
  bool mOutsideTicks = false;
};

// Which ending to play.
struct EndingArg : public StateArg {
  static constexpr std::uint8_t kMessageOnly = 0x01;
  static constexpr std::uint8_t kCompletion = 0x02;
  explicit EndingArg(std::uint8_t flags) : mFlags(flags) {}
  std::uint8_t mFlags;
};

class EndingState : public State {
 public:
  // The streamed movies of the endings.
  enum Movie : int { kOpening2 = 1, kEnding1 = 2, kEnding2 = 3, kStaffRoll = 4 };
  // The final message's answers.
  static constexpr int kGoOn = 1;
  static constexpr int kStop = 2;

  EndingState();
  ~EndingState() override;
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;
  // Called by the load job when it has run.
  virtual void onLoadFinished() {}

  // The load job (on the disc thread): the sound scene and the records.
  void loadJob();

  std::uint8_t mFlags = 0;
  std::uint8_t mPhase = 0;
  QKRExpHeap* mMovieHeap = nullptr;
  QKRHeap* mParentHeap = nullptr;
  StreamedMovie* mPlayer = nullptr;
  std::uint8_t mWaiting = 0;
  // Set from a movie's load to its end (see MovieState).
  bool mOutsideTicks = false;
  Delegate<EndingState> mLoadJob{this, &EndingState::loadJob};
  Controller* mPad = nullptr;
  // This play's story records (days, deaths by cause and in all, births
  // by colour and in all, play minutes) and the place each took in its
  // table (-1 none), entered by the load job.
  static constexpr int kRecordCount = 16;
  std::int32_t mRecordValues[kRecordCount] = {};
  std::int32_t mRecordRanks[kRecordCount] = {};
  // Whether the ending's sound scene was made (its main sequence and
  // release need it).
  bool mHasSoundScene = false;

 private:
  void loadMovie(SingleGameSection& section, int movie);
  void leaveMovieFrames();
  // The player's frame while a movie plays; true when it has finished.
  bool movieFinished();
  void stopMovie();
  // The debt ending's records (table A) or the completion's (table B).
  void enterRecords();
  void openFinalResult(SingleGameSection& section, int kind);
  void openFinalMessage(SingleGameSection& section);
};

// The file screen: a save to continue or a new game, then the story
// resumes where the save says (the opening movie, the world map, above
// ground after a cave, inside a cave, or the ending). Its screens and the
// card's load on the disc thread into a heap of its own.
class FileState : public State {
 public:
  // The sound scene of the file screen.
  static constexpr int kSoundScene = 10;

  FileState();
  ~FileState() override;
  void init(SingleGameSection& section, void* arg) override;
  void exec(SingleGameSection& section) override;
  void cleanup(SingleGameSection& section) override;
  void draw(SingleGameSection& section, Graphics& graphics) override;

  // The load job (on the disc thread): the sound scene, the file screen
  // and the card's screens and resources, a new game's play data.
  void loadJob();

  bool mFirstFrame = true;
  bool mStarted = false;
  bool mHasSoundScene = false;
  QKRExpHeap* mHeap = nullptr;
  QKRHeap* mParentHeap = nullptr;
  Controller* mPad = nullptr;
  Controller* mPad3 = nullptr;
  Delegate<FileState> mLoadJob{this, &FileState::loadJob};

 private:
  // Where a chosen file's play goes on.
  void resume(SingleGameSection& section);
};

// Today's treasures and items into the play data (not in a cave: into
// the course's records).
void recordCrops(SingleGameSection& section, PelletCropMemory& crops, bool inCave);

}  // namespace SingleGame
}  // namespace Game
