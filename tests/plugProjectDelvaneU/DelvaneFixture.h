// File: tests/plugProjectDelvaneU/DelvaneFixture.h
//
// A system with the Delvane screens' test archive mounted in memory, a
// recording sound system and a panic hook that keeps each stop's source
// and line; `load` reads a layout into a tuned screen, `loadNodes` one
// written from nodes.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/support/QSUInputStream.h"
#include "Screen/screenScene.h"
#include "cw/DispMember.h"
#include "T2DScreen/T2DScreen.h"
#include "plugProjectCorwentU/ScreenSoundRecorder.h"
#include "support/delvane_files.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/SystemFixture.h"
#include "support/archive_copy.h"

namespace delvane_test {

using Stop = common_test::PanicStop;

// A scene that only holds a display member the way a Delvane scene does
// (the member is the caller's, not copied).
class MemberScene : public Screen::SceneBase {
 public:
  explicit MemberScene(cw::Screen::DispMemberBase* member) { mDispMember = member; }
  std::uint32_t getSceneType() const override { return 10030; }
  std::uint32_t getOwnerID() const override { return cw::Screen::makeId("DLDL"); }
  std::uint32_t getMemberID() const override { return cw::Screen::makeId("RYUP"); }
  const char* getResName() const override { return ""; }
  void doCreateObj(QKRArchive*) override {}
};

class DelvaneTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    stops().clear();
    previous_ = Sys::setPanicHook(&record);
    mount(test_support::delvane_archive());
    sound_ = new screen_test::SoundRecorder();
  }
  // Every stop a test expects is checked and cleared by the test.
  void TearDown() override {
    EXPECT_TRUE(stops().empty()) << stops().front().file << ":" << stops().front().line << " "
                                 << stops().front().message;
    Sys::setPanicHook(previous_);
    if (archive_ != nullptr) archive_->dismount();
    archive_ = nullptr;
    SystemTest::TearDown();
  }
  void mount(const std::vector<std::uint8_t>& image) {
    if (archive_ != nullptr) archive_->dismount();
    archive_ = test_support::mount_archive_copy(image);
    ASSERT_NE(archive_, nullptr);
  }
  T2DScreen::Mgr_tuning* load(const std::string& name) {
    auto* screen = new (4) T2DScreen::Mgr_tuning();
    EXPECT_TRUE(screen->set(name.c_str(), 0x1040000, archive_)) << name;
    return screen;
  }
  T2DScreen::Mgr_tuning* loadNodes(const std::vector<test_support::HudNode>& nodes) {
    layouts_.push_back(test_support::hud_layout(nodes));
    QSUMemoryInputStream stream(layouts_.back().data(), static_cast<std::int32_t>(layouts_.back().size()));
    auto* screen = new (4) T2DScreen::Mgr_tuning();
    EXPECT_TRUE(screen->setResource(&stream, 0x1040000, archive_));
    return screen;
  }
  // The stops so far as "file:line message", cleared.
  static std::string takeStops() {
    std::string out;
    for (const Stop& s : stops()) out += s.where() + "\n";
    stops().clear();
    return out;
  }
  static std::vector<Stop>& stops() {
    static std::vector<Stop> list;
    return list;
  }
  int count(std::uint32_t id) const {
    int n = 0;
    for (std::uint32_t s : sound_->mSystemSe) n += s == id;
    return n;
  }

  QKRArchive* archive_ = nullptr;
  screen_test::SoundRecorder* sound_ = nullptr;
  std::vector<std::vector<std::uint8_t>> layouts_;

 private:
  static void record(const char* file, int line, const char* message) {
    stops().push_back({file != nullptr ? file : "", line, message != nullptr ? message : ""});
  }
  Sys::PanicHook previous_ = nullptr;
};

}  // namespace delvane_test
