// File: tests/plugProjectArvellU/StoryFixture.h
//
// The story section as the section loop runs it, without a display: the
// disc thread runs its steps at once, the section's menus answer from a
// script and its cut scenes are written down instead of played.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "sysVTU/DvdThread.h"
#include "sysVTU/System.h"
#include "Game/BaseGameSection.h"
#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/MapMgr.h"
#include "Game/Route.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/Triangle.h"
#include "Game/PlayData.h"
#include "cw/DispMemberSMenu.h"
#include "cw/DispMembers.h"
#include "hd/DispMembers.h"
#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/SingleGameSection.h"
#include "Game/SingleGameStates.h"
#include "Game/ZukanState.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "support/game_boot_files.h"
#include "sysVTU/SectionHooks.h"

namespace story_test {

struct PlayedMovie {
  std::string name;
  Vector3f position;
  float angle = 0.0f;
  std::string course;
  std::uint32_t variant = 0;
  std::uint32_t stream = 0;
  bool startDelegate = false;
  bool doneDelegate = false;
  Game::Creature* actor = nullptr;
  const Vector3f* tracked = nullptr;
};

// What the streamed movies were asked: the movies loaded in order, the
// stops; a movie is ready at once and ends after `framesToEnd` updates.
struct StreamedMovieLog {
  std::vector<int> loads;
  int stops = 0;
  int framesToEnd = 2;
  static StreamedMovieLog& get() {
    static StreamedMovieLog log;
    return log;
  }
};

class StreamedMovieDouble : public Game::SingleGame::StreamedMovie {
 public:
  void createHeap(QKRHeap*) override {}
  void load(int index) override {
    StreamedMovieLog::get().loads.push_back(index);
    playing_ = false;
    frames_ = 0;
  }
  bool isLoadFinished() override { return true; }
  void start() override { playing_ = true; }
  bool isFinished() override { return playing_ && frames_ >= StreamedMovieLog::get().framesToEnd; }
  void stop() override {
    ++StreamedMovieLog::get().stops;
    playing_ = false;
  }
  void update() override {
    if (playing_) ++frames_;
  }
  void draw(Graphics&) override {}

 private:
  bool playing_ = false;
  int frames_ = 0;
};

// Level ground at y = 0 over a 4000-unit square; a touching sphere's
// callback hears of the contact.
struct FlatMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -2000.0f;
    rect[2] = rect[3] = 2000.0f;
  }
  void getBoundBox(BoundBox& box) override {
    box.mMin = Vector3f(-2000.0f, 0.0f, -2000.0f);
    box.mMax = Vector3f(2000.0f, 10.0f, 2000.0f);
  }
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float dt) override {
    Vector3f& c = info.mMoveSphere->mPosition;
    Vector3f& v = *info.mVelocity;
    c += v * dt;
    if (c.y >= info.mMoveSphere->mRadius + 0.01f) return;
    c.y = info.mMoveSphere->mRadius;
    if (v.y < 0.0f) v.y = 0.0f;
    info.mFloorTriangle = &mTriangle;
    info.mFloorNormal = Vector3f(0.0f, 1.0f, 0.0f);
    // A body's particles answer the touch.
    if (info.mCallback != nullptr) {
      Vector3f point(c.x, 0.0f, c.z);
      Vector3f normal(0.0f, 1.0f, 0.0f);
      info.mCallback->invoke(point, normal);
    }
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  Sys::Triangle mTriangle;
};

// The picture book's screens with scripted answers: an answer is given
// once, the cursor stays.
struct ScriptedBooks : public Game::SingleGame::ZukanBooks {
  void openCreatureBook(Delvane::DispMemberZukanEnemy&) override {
    opened.push_back("creature");
    creature = true;
  }
  void openTreasureBook(Delvane::DispMemberZukanItem&) override {
    opened.push_back("treasure");
    creature = false;
  }
  bool isCreatureBook() override { return !opened.empty() && creature; }
  bool isTreasureBook() override { return !opened.empty() && !creature; }
  int getAnswer(bool) override {
    const int a = answer;
    answer = 0;
    return a;
  }
  int getCursor(bool) override { return cursor; }
  bool isBusy() override { return false; }
  bool isDetailOpen() override { return false; }
  bool isMessagePending() override { return false; }
  bool isCameraControl() override { return true; }
  void setPreviewReady(bool on) override { ready = on; }
  void playSystemSe(std::uint32_t id) override { sounds.push_back(id); }

  std::vector<std::string> opened;
  bool creature = false;
  int answer = 0;
  int cursor = -1;
  bool ready = false;
  std::vector<std::uint32_t> sounds;
};

class TestStory : public Game::SingleGameSection {
 public:
  // The flat ground, with the route of `groundRoute` when it has one.
  Game::MapMgr* makeGroundMap() override {
    auto* map = new FlatMap();
    if (!groundRoute.empty()) {
      std::string text = groundRoute;
      RamStream stream(text.data(), static_cast<int>(text.size()));
      stream.setTextMode();
      auto* route = new Game::GameRouteMgr();
      route->read(stream);
      map->mRouteMgr = route;
    }
    return map;
  }
  explicit TestStory(QKRHeap* heap) : SingleGameSection(heap, false) {}
  bool openMenu(int menuBit, cw::Screen::DispMemberBase& record) override {
    opened.push_back(menuBit);
    lastRecord = &record;
    if (auto* demo = dynamic_cast<cw::Screen::DispMemberAnaDemo*>(&record)) lastCount = demo->mTuffletsWith;
    if (auto* prompt = dynamic_cast<cw::Screen::AnaDemoRecord*>(&record)) {
      static_cast<cw::Screen::AnaDemoRecord&>(lastPrompt) = *prompt;
    }
    return menuOpens;
  }
  int readMenuAnswer(int menuBit) override {
    asked.push_back(menuBit);
    return answer;
  }
  int playMovie(Game::MoviePlayArg& arg) override {
    PlayedMovie played;
    played.name = arg.mFolder != nullptr ? arg.mFolder : "";
    played.position = arg.mPosition;
    played.angle = arg.mAngle;
    played.course = arg.mDemoName != nullptr ? arg.mDemoName : "";
    played.variant = arg.mCallbackParam;
    played.stream = arg.mSoundNumber;
    played.startDelegate = arg.mLoadDoneCallback == &mMovieStartDelegate;
    played.doneDelegate = arg.mDoneCallback == &mMovieDoneDelegate;
    played.actor = arg.mFollow;
    played.tracked = arg.mTrackedPoint;
    movies.push_back(played);
    if (runMovies) pending.push_back(played.name);
    // A disc without the scenes: the section's own answer to a missing one.
    if (missingMovies) return Game::SingleGameSection::playMovie(arg);
    return 0;
  }
  // Plays the cut scenes asked for so far, each in one go: its start, its
  // command 1 and its end (which may ask for the next).
  void playPendingMovies() {
    while (!pending.empty()) {
      // The held cut scene waits at the front until it is let go.
      if (pending.front() == heldMovie && !releaseHeld) return;
      Game::MovieConfig config;
      std::snprintf(config.mFolder, sizeof config.mFolder, "%s", pending.front().c_str());
      pending.pop_front();
      onMovieStart(&config, 0, 0);
      // The take-off's command brings the night and the lost tuffs.
      if (std::strstr(config.mFolder, "takeoff") != nullptr) onMovieCommand(1);
      // The scene's end lets its actors and extras go.
      if (Game::moviePlayer != nullptr) Game::moviePlayer->restoreWorld();
      onMovieDone(&config, 0, 0);
    }
  }
  void openCourseTitle(cw::Screen::DispMemberCourseName& record) override {
    titles.push_back("course " + std::to_string(record.mCourseIndex));
  }
  void openFloorTitle(cw::Screen::DispMemberFloor& record) override {
    titles.push_back("floor " + std::to_string(record.mFloor));
  }
  Game::SingleGame::StreamedMovie* makeStreamedMovie() override { return new StreamedMovieDouble(); }
  Game::SingleGame::ZukanBooks* zukanBooks() override { return &books; }
  bool hasEnemyTextures() override { return false; }
  void openFinalResultScreen(hd::Screen::DispFinalResult& record) override {
    titles.push_back("final result " + std::to_string(record.mKind));
    finalImages = record.mImages;
  }
  int getFinalResultState() override { return finalResultState; }
  // The result screens: opened with their records; the day-end pages
  // answer -1, then 0, then `dayEndAnswer` (which lets the held cut scene
  // go), the cave result `caveResultState`.
  bool openDayEndResultScreen(hd::Screen::DispDayEndResult& record) override {
    titles.push_back("day-end result " + std::to_string(record.mItem.mRowCount));
    dayEndRecord = &record;
    dayEndPolls = 0;
    return true;
  }
  int getDayEndResultState() override {
    if (dayEndRecord == nullptr) return -1;
    const int answer = dayEndPolls == 0 ? -1 : dayEndPolls == 1 ? 0 : dayEndAnswer;
    ++dayEndPolls;
    if (answer == 1) releaseHeld = true;
    return answer;
  }
  bool openCaveResultScreen(hd::Screen::DispCaveResult& record) override {
    titles.push_back("cave result " + std::to_string(record.mRowCount));
    caveRecord = &record;
    return caveOpens;
  }
  int getCaveResultState() override { return caveRecord != nullptr ? caveResultState : -1; }
  void openFinalMessageScreen(cw::Screen::DispMemberFinalMessage&) override { titles.push_back("final message"); }
  int getFinalMessageAnswer() override { return finalMessageAnswer; }
  void startSoundScene(const Game::StorySceneRecord& record) override {
    areaIds.push_back(record.mAreaId);
    lastScene = record;
  }
  // The play screens: written into `titles`; the pause menu answers
  // `pauseAnswer` once (then -1), the save prompt is done once `saveDone`.
  bool openPauseMenuScreen(cw::Screen::DispMemberSMenuAll&) override {
    titles.push_back("pause menu");
    return true;
  }
  int readPauseMenu() override {
    const int a = pauseAnswer;
    pauseAnswer = -1;
    return a;
  }
  bool openSaveScreen(cw::Screen::DispMemberSave& record) override {
    titles.push_back("save " + std::to_string(record.mNotice));
    return true;
  }
  bool isSaveScreenDone() override { return saveDone; }
  void openDownScreen(int kind) override { titles.push_back("down " + std::to_string(kind)); }
  void closeDownScreen() override { titles.push_back("down closed"); }
  void openCaveHudScreen(cw::Screen::DispMemberCave& record, int mode) override {
    titles.push_back("cave hud " + std::to_string(mode) + (record.mFinalFloor != 0 ? " last" : ""));
  }

  // The ground HUD: written down, and opened for real with `realGroundHud`
  // (a screen opened over it, such as the appraisal, returns to it).
  void openGroundHudScreen(cw::Screen::DispMemberGround& record) override {
    titles.push_back("ground hud");
    if (realGroundHud) SingleGameSection::openGroundHudScreen(record);
  }
  bool realGroundHud = false;
  void openPayDeptScreen(hd::Screen::DispPayDept& record) override {
    titles.push_back("pay dept " + std::to_string(record.mKind) + " " + std::to_string(record.mPercent));
  }
  bool isPayDeptDone() override { return payDone; }
  bool closeAllScreens() override {
    titles.push_back("screens closed");
    return true;
  }

  std::string groundRoute;
  bool menuOpens = true;
  int answer = 0;
  std::vector<int> opened;
  std::vector<int> asked;
  cw::Screen::DispMemberBase* lastRecord = nullptr;
  // A copy of the last cave prompt's record (the record itself lives on
  // the opener's stack).
  cw::Screen::DispMemberCaveMore lastPrompt;
  int lastCount = -1;
  std::vector<PlayedMovie> movies;
  bool runMovies = false;
  bool missingMovies = false;
  std::deque<std::string> pending;
  std::vector<std::string> titles;
  // The ending's screens: -1 a final result that is not current (done),
  // -10 a final message that is not current.
  int finalResultState = -1;
  int finalMessageAnswer = -10;
  // The final result's images (in the ending's heap).
  const hd::Screen::FinalResultImage* finalImages = nullptr;
  hd::Screen::DispDayEndResult* dayEndRecord = nullptr;
  int dayEndPolls = 0;
  int dayEndAnswer = 1;
  hd::Screen::DispCaveResult* caveRecord = nullptr;
  bool caveOpens = true;
  int caveResultState = 1;
  // A cut scene that is not played until let go.
  std::string heldMovie = "s02_dayend_result";
  bool releaseHeld = false;
  ScriptedBooks books;
  std::vector<int> areaIds;
  Game::StorySceneRecord lastScene;
  int pauseAnswer = -1;
  bool saveDone = false;
  bool payDone = true;
};

// A counter of `count` bytes in place of the one the play data made.
class CounterBytes {
 public:
  CounterBytes(Game::KindCounter& counter, std::vector<std::uint8_t> bytes)
      : counter_(counter), data_(counter.mData), count_(counter.mCount), bytes_(std::move(bytes)) {
    counter.mData = bytes_.data();
    counter.mCount = static_cast<std::uint16_t>(bytes_.size());
  }
  ~CounterBytes() {
    counter_.mData = data_;
    counter_.mCount = count_;
  }

 private:
  Game::KindCounter& counter_;
  std::uint8_t* data_;
  std::uint16_t count_;
  std::vector<std::uint8_t> bytes_;
};

class StoryTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Game::reset_world_globals();
    kit().insertDisc(discFiles());
    Game::BaseGameSection::Hooks::restoreDefaults();
    Game::BaseGameSection::Hooks& hooks = Game::BaseGameSection::Hooks::get();
    hooks.runOnDiscThread = [](DvdThreadRequest* request, IDelegate* delegate) {
      request->setFunction(delegate);
      delegate->invoke();
      request->mState = DvdThreadRequest::kDone;
    };
    hooks.waitFrameLimit = 8;
    previous_ = QKRHeap::getCurrentHeap();
    parent_ = QKRExpHeap::create(12u << 20, previous_, false);
    Game::playData = &play_;
    StreamedMovieLog::get() = StreamedMovieLog();
  }
  void TearDown() override {
    if (section_ != nullptr) {
      finishDiscJobs();
      if (section_->mFloatHeap != nullptr) section_->clearFloatMemory();
      delete section_;
    }
    QKRHeap::makeCurrent(previous_);
    parent_->destroy();
    Game::BaseGameSection::Hooks::restoreDefaults();
    Game::reset_world_globals();
    Game::playData = nullptr;
    WorldTest::TearDown();
  }
  // Waits for the disc thread's jobs (the screens load their archives
  // there), as a section's end does before its heaps go.
  static void finishDiscJobs() {
    if (sys != nullptr && sys->mDvdThread != nullptr) sys->mDvdThread->countPending(false);
  }
  // The disc the story runs on: the boot files unless a test's own.
  virtual std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() {
    return test_support::game_boot_files();
  }
  // Made and through init (fix memory, the state machine in the file
  // select).
  TestStory* makeStory() {
    section_ = new TestStory(parent_);
    testing::internal::CaptureStdout();
    section_->init();
    testing::internal::GetCapturedStdout();
    return section_;
  }
  void loadDay() {
    testing::internal::CaptureStdout();
    section_->setupFloatMemory();
    testing::internal::GetCapturedStdout();
  }

  // One frame or more of the current state, its printing kept quiet.
  void exec(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      testing::internal::CaptureStdout();
      section_->mCurrentState->exec(*section_);
      testing::internal::GetCapturedStdout();
    }
  }
  // A cut scene's start, command or end as the player calls them.
  void start(const char* name, std::uint32_t value = 0) {
    Game::MovieConfig config;
    std::snprintf(config.mFolder, sizeof config.mFolder, "%s", name);
    section_->onMovieStart(&config, 0, value);
  }
  void done(const char* name, std::uint32_t value = 0) {
    Game::MovieConfig config;
    std::snprintf(config.mFolder, sizeof config.mFolder, "%s", name);
    testing::internal::CaptureStdout();
    section_->onMovieDone(&config, 0, value);
    testing::internal::GetCapturedStdout();
  }
  // A tufflet of `colour`, in the first captain's squad unless not `owned`.
  Game::Tuff* tuff(int colour, bool owned = true) {
    Game::Tuff* t = Game::tuffMgr->birth();
    Game::TuffInitArg arg;
    t->init(&arg);
    t->changeShape(colour);
    if (owned) t->mNavi = Game::naviMgr->getAt(0);
    return t;
  }
  std::vector<std::string> movies() const {
    std::vector<std::string> out;
    for (const auto& m : section_->movies) out.push_back(m.name);
    return out;
  }
  bool dayRunning() const { return Game::gameSystem->isFlag(Game::GameSystem::kPlayActive); }
  int current() const { return section_->mCurrentState->mId; }

  Game::PlayData play_;
  QKRHeap* previous_ = nullptr;
  QKRExpHeap* parent_ = nullptr;
  TestStory* section_ = nullptr;
};

}  // namespace story_test
