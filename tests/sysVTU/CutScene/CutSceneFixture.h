// File: tests/sysVTU/CutScene/CutSceneFixture.h
//
// Cut scenes on a System with a test disc: the message data, a section
// that records its faders and cut-scene hooks, a game system over it, the
// cut-scene list with the test's entries, "demo.szs" archives holding a
// "demo.stb" (and what else a test adds) and the cut-scene player.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/Creature.h"
#include "Game/GameSystem.h"
#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "TSM/Demo.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QStudio/QStudioControl.h"
#include "support/studio_writers.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/T2QME/MessageFixture.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"

namespace cutscene_test {

using message_test::Files;
using test_support::StbSequence;

class RecordingSection : public Game::BaseGameSection {
 public:
  explicit RecordingSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  static std::string seconds(float d) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", d);
    return text;
  }
  void startWipeOutFader(float d) override {
    BaseGameSection::startWipeOutFader(d);
    log.push_back("out " + seconds(d));
  }
  void startWipeInFader(float d) override {
    BaseGameSection::startWipeInFader(d);
    log.push_back("in " + seconds(d));
  }
  void setBlackFaderOpaque(float d) override {
    BaseGameSection::setBlackFaderOpaque(d);
    if (log.empty() || log.back() != "black") log.push_back("black");
  }
  void setBlackFaderTransparent(float d) override {
    BaseGameSection::setBlackFaderTransparent(d);
    log.push_back("clear");
  }
  bool isFaderDark() const override { return dark; }
  void onMovieCommand(int id) override { log.push_back("event " + std::to_string(id)); }
  void openAppraisal() override { log.push_back("appraisal"); }
  int getCurrentCourseIndex() const override { return course; }

  std::vector<std::string> log;
  bool dark = false;
  int course = -1;
};

// Records each call of a cut-scene callback with its folder.
class CallbackLog : public Game::MovieCallback {
 public:
  void invoke(Game::MovieConfig* config, std::uint32_t zero, std::uint32_t param) override {
    calls.push_back(std::string(config != nullptr ? config->mFolder : "?") + " " + std::to_string(zero) + " " +
                    std::to_string(param));
    if (then) then();
  }
  std::vector<std::string> calls;
  std::function<void()> then;
};

class CutSceneTest : public message_test::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    // The section's heap becomes current: everything else lives in it
    // and goes before the section does.
    section_ = new RecordingSection(QKRHeap::getCurrentHeap());
    // A game section runs at half the display rate.
    savedFrameTime_ = sys->mDeltaTime;
    sys->mDeltaTime = 2.0f / 60.0f;
    Game::gameSystem = new Game::GameSystem(section_);
    Game::gameSystem->mSection = section_;
    Game::movieList = new Game::MovieList();
  }
  void TearDown() override {
    delete Game::moviePlayer;
    Game::moviePlayer = nullptr;
    delete Game::naviMgr;
    Game::naviMgr = nullptr;
    delete Game::gameSystem;
    Game::gameSystem = nullptr;
    QKRDelete(T2QME::Mgr::sInstance);
    if (Game::movieList != nullptr) {
      while (CNode* n = Game::movieList->mRoot.getChild()) {
        n->remove();
        delete static_cast<Game::MovieConfig*>(n);
      }
    }
    delete Game::movieList;
    Game::movieList = nullptr;
    delete section_;
    section_ = nullptr;
    sys->mDeltaTime = savedFrameTime_;
    MessageTest::TearDown();
  }

  Game::MovieConfig* entry(const char* folder, std::uint16_t skipFlags = 1, std::uint16_t screenFlags = 0,
                           std::uint8_t startFlags = 1) {
    auto* config = new Game::MovieConfig();
    std::snprintf(config->mFolder, sizeof config->mFolder, "%s", folder);
    config->mSkipFlags = skipFlags;
    config->mScreenFlags = screenFlags;
    config->mStartFlags = startFlags;
    Game::movieList->mRoot.add(config);
    return config;
  }
  // "demo.szs" of the folder: "demo.stb" first, then the extra files.
  static std::pair<std::string, std::vector<std::uint8_t>> scene(
      const std::string& folder, const std::vector<test_support::StbBlock>& blocks,
      const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& extra = {}) {
    test_support::RarcWriter archive("demo");
    archive.add("demo.stb", test_support::write_stb(blocks));
    for (const auto& [name, data] : extra) archive.add(name, data);
    return {"/user/Jossi/movie/" + folder + "/demo.szs", archive.build()};
  }
  // An actor that keeps the sequence going for `frames` frames.
  static test_support::StbBlock lasting(int frames, const char* name = "stage") {
    return test_support::stb_object("QACT", name, StbSequence().wait(static_cast<std::uint32_t>(frames)).end());
  }
  void disc(const Files& scenes) {
    Files files = message_test::discFiles();
    files.insert(files.end(), scenes.begin(), scenes.end());
    for (auto& file : message_test::movieWindowFiles()) files.push_back(file);
    kit().insertDisc(files);
    ASSERT_NE(T2QME::Mgr::create(QKRHeap::getCurrentHeap()), nullptr);
    Game::moviePlayer = new Game::MoviePlayer();
  }
  Game::MoviePlayer& player() { return *Game::moviePlayer; }
  int play(const char* folder, Game::MovieCallback* done = nullptr, Game::MovieCallback* loaded = nullptr) {
    Game::MoviePlayArg arg;
    arg.mFolder = folder;
    arg.mDoneCallback = done;
    arg.mLoadDoneCallback = loaded;
    arg.mCallbackParam = 7;
    return player().play(arg);
  }
  void waitLoad() { sys->mDvdThread->isDone(&player().mRequest, false); }
  // The disc thread's load is waited for before the frame that checks it.
  bool tick() {
    if (player().mState == Game::MoviePlayer::kLoading) sys->mDvdThread->isDone(&player().mRequest, false);
    return player().update(pad1_.get(), pad2_.get());
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) tick();
  }
  // Ticks until the state is reached (at most `limit` frames); the count.
  int until(int state, int limit = 400) {
    for (int i = 1; i <= limit; ++i) {
      tick();
      if (player().mState == state) return i;
    }
    return -1;
  }
  void press(Controller& pad, std::uint32_t buttons) {
    pad.mButton.mButton = buttons;
    pad.mButton.mTrigger = buttons;
  }
  void hold(Controller& pad, std::uint32_t buttons) {
    pad.mButton.mButton = buttons;
    pad.mButton.mTrigger = 0;
  }
  void release() {
    hold(*pad1_, 0);
    hold(*pad2_, 0);
  }

  RecordingSection* section_ = nullptr;
  float savedFrameTime_ = 1.0f / 60.0f;
};

}  // namespace cutscene_test
