// The whole day-end road through the game 2D manager as the result state
// drives it: the title opened with the shared record, then the items,
// increase and mail pages under a scripted pad, the archives loaded by the
// real loading thread (each tick waits for a pending load), and the state
// polled every tick (-1 before the pages, 0 on them, 1 once the save
// prompt has answered). Each tick gives a trace line with the scene, the
// state and the generators' states; two runs from one seed give the same
// lines, also in two other processes and with the result screens built
// without optimisation, and the day's mail is recorded before the mail
// page's archive is queued.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Game/PlayData.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "bos/bosSaveMgr.h"
#include "hd/ResultScenes.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"
#include "qstl/os/rng.h"
#include "support/card_screen_files.h"
#include "support/front_end_files.h"
#include "support/fnv1a.h"
#include "support/mail_table_writer.h"
#include "support/process.h"
#include "support/result_files.h"

namespace {

class DayEndRoad : public dayend_test::DayEndTest {
 protected:
  void SetUp() override {
    extraFiles_ = test_support::card_screen_files();
    extraFiles_.emplace_back("/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive());
    extraFiles_.emplace_back("/new_screen/eng/result_mail.szs", test_support::result_archive());
    // Three mails of the day's kind and one priority: the choice flips.
    extraFiles_.emplace_back("/user/Fessar/mail_table.szs",
                             test_support::mail_table_archive(test_support::mail_table(
                                 {{0x1000, 50, 2, 0, "ma"}, {0x2000, 50, 2, 1, "ma"}, {0x3000, 50, 2, 7, "ma"}})));
    extraFiles_.emplace_back("/user/Fessar/mail_icon.szs", test_support::mail_icon_archive({{"ma", 2, 0x206090FF}}));
    DayEndTest::SetUp();
  }
  void TearDown() override {
    finishRun();
    DayEndTest::TearDown();
  }
  void finishRun() {
    if (mgr()->getSceneType() == 20005) {
      auto* mail = static_cast<hd::Screen::SceneDayEndResultMail*>(mgr()->getCurrentScene());
      if (mail->mIconArchive != nullptr) mail->mIconArchive->dismount();
      mail->mIconArchive = nullptr;
    }
    if (mgr()->getCurrentScene() != nullptr) mgr()->reset();
    if (heap_ != nullptr) heap_->destroy();
    heap_ = nullptr;
  }
  // One run from the seed: the trace lines, one a tick.
  std::vector<std::string> run(std::uint32_t seed) {
    finishRun();
    std::memset(Game::playData->mMail.mFirst, 0, 16);
    std::memset(Game::playData->mMail.mSecond, 0xFF, 20);
    QKRHeap* was = QKRHeap::getCurrentHeap();
    heap_ = QKRExpHeap::create(256 * 1024, was, false);
    QKRHeap::makeCurrent(was);
    counts_.mContainers = 0x03;
    counts_.mBefore[0] = 4;
    counts_.mAfter[0] = 9;
    fill(record_, 4);
    record_.mMail = hd::Screen::DispDayEndResultMail(heap_, hd::Screen::dayEndMailKind(4000, 0));
    record_.mMail.mDay = 2;
    record_.onClearSubMember();
    qstl::rng::srand(seed);
    std::vector<std::string> lines;
    EXPECT_TRUE(screens_->openDayEndResult(record_));
    mailBeforeQueue_ = -2;
    for (int tick = 0; tick < 2000; ++tick) {
      Screen::SceneBase* scene = mgr()->getCurrentScene();
      if (scene != nullptr && scene->getState() == Screen::SceneBase::kLoading && scene->mArchivePath[0] != '\0') {
        // The mail page's archive is only queued once the day's mail is in
        // the play data.
        if (scene->getSceneType() == 20005 && mailBeforeQueue_ == -2) {
          mailBeforeQueue_ = static_cast<std::int8_t>(Game::playData->mMail.mSecond[0]);
        }
        Resource::gResMgr2D->sync(&scene->mCommand, true);
      }
      // The pad: A every 12th tick; the save prompt answers "saved".
      std::uint32_t pressed = tick % 12 == 11 ? 0x100u : 0u;
      if (auto* mail = page<hd::Screen::ObjDayEndResultMail>("ObjDayEndResultMail")) {
        if (mail->has(hd::Screen::ObjDayEndResultBase::kSavePromptOpen)) {
          mail->mSave->finish(0);
          pressed = 0;
        }
      }
      frame(0, pressed);
      const int state = screens_->getDayEndResultState();
      lines.push_back(std::to_string(tick) + " scene " + std::to_string(current()) + " state " +
                      std::to_string(state) + " rng " + std::to_string(qstl::rng::get_sim_state()) + "/" +
                      std::to_string(qstl::rng::get_state(1)));
      if (state > 0) break;
    }
    return lines;
  }

  // The lines folded into one hash.
  static std::string folded(const std::vector<std::string>& lines) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::string& line : lines) h = test_support::fnv1a64(h, line.data(), line.size());
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
  }

  QKRExpHeap* heap_ = nullptr;
  hd::Screen::DispDayEndResult record_;
  int mailBeforeQueue_ = -2;
};

TEST_F(DayEndRoad, TheResultsRunTitleToSavePromptAndTwoRunsTraceAlike) {
  const std::vector<std::string> first = run(41);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.back().find(" state 1 "), std::string::npos) << first.back();
  // -1 while the title runs, 0 on the pages, then 1.
  std::vector<int> states;
  std::vector<std::uint32_t> scenes;
  for (const std::string& line : first) {
    const int state = std::stoi(line.substr(line.find(" state ") + 7));
    const std::uint32_t scene = static_cast<std::uint32_t>(std::stoul(line.substr(line.find(" scene ") + 7)));
    if (states.empty() || states.back() != state) states.push_back(state);
    if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
  }
  EXPECT_EQ(states, (std::vector<int>{-1, 0, 1}));
  EXPECT_EQ(scenes, (std::vector<std::uint32_t>{20010, 20003, 20004, 20005}));
  // The choice drew: the generators moved on the tick the mail page came.
  auto rng = [](const std::string& line) { return line.substr(line.find(" rng ")); };
  int moved = 0;
  for (size_t i = 1; i < first.size(); ++i) moved += rng(first[i]) != rng(first[i - 1]);
  EXPECT_GE(moved, 1);
  const int chosen = static_cast<hd::Screen::DispDayEndResult*>(mgr()->getDispMember())->mMail.mChosenMail;
  EXPECT_GE(chosen, 0);
  EXPECT_EQ(mailBeforeQueue_, chosen) << "recorded before the page's archive was queued";
  EXPECT_EQ(Game::playData->mMail.mSecond[0], chosen);
  const std::vector<std::string> second = run(41);
  EXPECT_EQ(first, second);
  // Two other processes run the same road to the same lines.
  const std::string want = folded(first);
  EXPECT_EQ(want + " x" + std::to_string(first.size()), "1f7eba484438c88f x265") << "the golden road";
  for (int process = 0; process < 2; ++process) {
    const std::map<std::string, std::string> env{{"QUISTAL_DAYEND_ROAD", "1"}};
    const test_support::ProcessResult child =
        test_support::run_process({"/proc/self/exe", "--gtest_filter=DayEndRoad.PrintsTheFoldedRoad"}, env);
    ASSERT_EQ(child.exit_code, 0) << child.err;
    EXPECT_NE(child.out.find("dayend-road " + want), std::string::npos) << "process " << process << ": " << child.out;
  }
#ifdef QUISTAL_DAYEND_ROAD_O0
  // The result screens built without optimisation run the same road.
  const std::map<std::string, std::string> env{{"QUISTAL_DAYEND_ROAD", "1"}};
  const test_support::ProcessResult o0 =
      test_support::run_process({QUISTAL_DAYEND_ROAD_O0, "--gtest_filter=DayEndRoad.PrintsTheFoldedRoad"}, env);
  ASSERT_EQ(o0.exit_code, 0) << o0.err;
  EXPECT_NE(o0.out.find("dayend-road " + want), std::string::npos) << "-O0: " << o0.out;
#endif
  EXPECT_EQ(panics_.only(), "");
}

// What another process prints of the road (only when asked for, by the
// test above).
TEST_F(DayEndRoad, PrintsTheFoldedRoad) {
  if (std::getenv("QUISTAL_DAYEND_ROAD") == nullptr) GTEST_SKIP() << "run by the two-process check";
  const std::vector<std::string> lines = run(41);
  std::printf("dayend-road %s %zu\n", folded(lines).c_str(), lines.size());
}

}  // namespace
