// File: tests/plugProjectDelvaneU/Game2DFixture.h
//
// A system with the game 2D manager over a disc that holds a small archive
// for every screen of the scene table, a recording sound system with a
// running section scene, the play data and a captain manager with an
// active, living captain, and on request the message manager. `settle`
// runs frames (finishing archive loads at once) until no request is
// pending and the current scene runs. The versus stage select has its two
// archives. The day-end result pages' archives
// hold the result layouts.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "Screen/Game2DMgr.h"
#include "Screen/TableScene.h"
#include "sysVTU/Controller.h"
#include "plugProjectCorwentU/ScreenSoundRecorder.h"
#include "support/delvane_files.h"
#include "support/front_end_files.h"
#include "support/hud_files.h"
#include "support/pause_menu_files.h"
#include "support/rarc_writer.h"
#include "support/result_files.h"
#include "support/title_screen_files.h"
#include "support/vs_select_files.h"
#include "support/win_lose_files.h"
#include "support/zukan_files.h"
#include "sysVTU/T2QME/MessageFixture.h"
#include "T2QME/messageMgr.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/SystemFixture.h"

namespace screen_test {

// Every archive name the scene table loads.
inline std::vector<std::string> tableArchives() {
  std::set<std::string> names;
  for (std::uint32_t type = 10000; type <= 20010; ++type) {
    const Screen::SceneEntry* entry = Screen::findSceneEntry(type);
    if (entry != nullptr && entry->mArchive[0] != '\0') names.insert(entry->mArchive);
  }
  return {names.begin(), names.end()};
}

class Game2DTest : public system_test::SystemTest {
 protected:
  static constexpr const char* kVsTextures = "/new_screen/eng/res_vsSelectTexture.szs";
  void SetUp() override {
    SystemTest::SetUp();
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    for (const std::string& name : tableArchives()) {
      // A test's own archive of that name takes its place.
      bool own = false;
      for (const auto& extra : extraFiles_) own = own || extra.first == "/new_screen/eng/" + name;
      if (own) continue;
      if (name == "res_hiscore.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::hiscore_archive());
        continue;
      }
      if (name == "res_vsSelect.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::vs_select_archive());
        continue;
      }
      if (name == "res_enemyZukan.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::enemy_zukan_archive());
        continue;
      }
      if (name == "res_itemZukan.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::item_zukan_archive());
        continue;
      }
      // The pause pages' and the ship's layouts.
      const std::vector<std::uint8_t> menu = test_support::pause_menu_archive(name);
      if (!menu.empty()) {
        files.emplace_back("/new_screen/eng/" + name, menu);
        continue;
      }
      // The cave prompts' layouts.
      if (name == "res_ana_demo.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::ana_demo_archive());
        continue;
      }
      if (name == "res_kantei.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::kantei_archive());
        continue;
      }
      if (name == "res_special_item.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::special_item_archive());
        continue;
      }
      if (name == "res_final_message.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::final_message_archive());
        continue;
      }
      // The start and final-floor banners.
      if (name == "ready_go.szs" || name == "final_floor.szs") {
        files.emplace_back("/new_screen/eng/" + name, name == "ready_go.szs" ? test_support::ready_go_archive()
                                                                              : test_support::final_floor_archive());
        continue;
      }
      // The day-end result pages share one archive of their layouts.
      if (name.rfind("result_", 0) == 0) {
        files.emplace_back("/new_screen/eng/" + name, test_support::result_archive());
        continue;
      }
      // The field, versus and challenge HUDs build their screens from their
      // archive's layouts.
      if (name == "res_ground.szs" || name == "res_cave.szs" || name == "res_challenge_1p.szs" ||
          name == "res_challenge_2p.szs" || name == "res_vs.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::hud_archive());
        continue;
      }
      // The versus battle's end.
      if (name == "win_lose.szs" || name == "win_lose_reason.szs") {
        files.emplace_back("/new_screen/eng/" + name, name == "win_lose.szs" ? test_support::win_lose_archive()
                                                                              : test_support::win_lose_reason_archive());
        continue;
      }
      // The game-over pictures.
      if (name == "res_gameover.szs" || name == "res_veskdown.szs" || name == "gameover_tobin.szs" ||
          name == "res_presidentdown.szs" || name == "res_tuffletdown.szs") {
        files.emplace_back("/new_screen/eng/" + name, test_support::delvane_archive());
        continue;
      }
      test_support::RarcWriter archive("arc");
      archive.add("name.txt", std::vector<std::uint8_t>(name.begin(), name.end()));
      files.emplace_back("/new_screen/eng/" + name, archive.build());
    }
    // The versus stage select's pictures beside its scene archive.
    bool ownTextures = false;
    for (const auto& extra : extraFiles_) ownTextures = ownTextures || extra.first == kVsTextures;
    if (!ownTextures) files.emplace_back(kVsTextures, test_support::vs_select_texture_archive());
    if (withMessages_) {
      for (auto& file : message_test::discFiles(messageSkip_)) files.push_back(std::move(file));
    }
    // The radar's map images.
    for (auto& file : test_support::map_image_files()) files.push_back(std::move(file));
    for (auto& file : extraFiles_) files.push_back(std::move(file));
    kit().insertDisc(files);
    sound_ = new SoundRecorder();
    Game::playData = new Game::PlayData();
    Game::naviMgr = new Game::NaviMgr();
    Game::Navi* navi = Game::naviMgr->birth(0);
    navi->mFlags |= Game::Creature::kAlive;
    pad_ = new Controller(-1);
    navi->mController = pad_;
    if (withMessages_) {
      ASSERT_NE(T2QME::Mgr::create(QKRHeap::getCurrentHeap()), nullptr);
    }
    screens_ = Screen::Game2DMgr::create();
  }
  void TearDown() override {
    newScreen::Mgr* mgr = screens_->getScreenMgr();
    mgr->reset();
    QKRDelete(screens_);
    QKRDelete(mgr);
    QKRDelete(cw::Lib2D::sInstance);
    delete Game::naviMgr;
    Game::naviMgr = nullptr;
    delete pad_;
    pad_ = nullptr;
    SystemTest::TearDown();
  }
  newScreen::Mgr* mgr() { return screens_->getScreenMgr(); }
  Screen::TableScene* scene() { return static_cast<Screen::TableScene*>(mgr()->getCurrentScene()); }
  // Frames until nothing is pending and the scene runs (at most 60).
  void settle() {
    for (int frame = 0; frame < 60; ++frame) {
      Screen::SceneBase* current = mgr()->getCurrentScene();
      if (current != nullptr && current->getState() == Screen::SceneBase::kLoading &&
          current->mArchivePath[0] != '\0') {
        Resource::gResMgr2D->sync(&current->mCommand, true);
      }
      if (!mgr()->isSetOrStartPending() && current != nullptr && current->getState() >= Screen::SceneBase::kRunning) {
        return;
      }
      screens_->update();
    }
  }
  // Lets the current scene's object finish with the state and runs the
  // frames until the scene has ended.
  void finish(int state) {
    ASSERT_NE(scene(), nullptr);
    ASSERT_NE(scene()->getObject(), nullptr);
    scene()->getObject()->finish(state);
    for (int frame = 0; frame < 10 && !mgr()->isSceneFinished(); ++frame) screens_->update();
    ASSERT_TRUE(mgr()->isSceneFinished());
  }
  // The saved scene infos' types, newest first.
  std::vector<std::uint32_t> saved() {
    std::vector<std::uint32_t> types;
    for (CNode* n = mgr()->getHistory().getChild(); n != nullptr; n = n->getNext()) {
      types.push_back(static_cast<Screen::SceneInfoList*>(n)->mSceneType);
    }
    return types;
  }

  // Set before SetUp: the disc carries the message data and font, and the
  // message manager is made before the screens (the picture books' texts).
  bool withMessages_ = false;
  // Set before SetUp: a message fixture file left out (a test's own takes
  // its place through `extraFiles_`).
  std::string messageSkip_;
  // Set before SetUp: more files on the disc.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extraFiles_;
  SoundRecorder* sound_ = nullptr;
  Screen::Game2DMgr* screens_ = nullptr;
  Controller* pad_ = nullptr;
};

}  // namespace screen_test
