// The start menu's update pill over the release check's own state, driven
// by its mocked outcomes on the fixture's clock: when "checking" shows, the
// text of an available release, the failure fading, the states that take
// the pill away, redraws only on a change of the check, and the press.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "port/ui/start_menu_fixture.h"
#include "qstl/settings/settings.h"
#include "qstl/update/update.h"
#include "rml/draw_list.h"
#include "rml/freetype_font_engine.h"

namespace qstl::ui::test {
namespace {

constexpr uint64_t kSecond = 1'000'000'000ull;

class UpdatePill : public StartMenu {
 protected:
  void SetUp() override {
    qstl::update::reset_for_testing();
    // The menu's automatic check would answer from the suite's mock: the
    // tests give the check its outcomes themselves.
    qstl::settings().interface.checkForUpdates.set(false);
    qstl::update::set_page_opener_for_testing([this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
    StartMenu::SetUp();
    // The intro starts on the menu's second update.
    frame();
    intro_start_ = now_;
  }
  void TearDown() override {
    StartMenu::TearDown();
    qstl::update::set_page_opener_for_testing({});
    qstl::update::reset_for_testing();
    qstl::settings().interface.checkForUpdates.set(true);
  }
  // One update at this many milliseconds after the intro's start.
  void at(uint64_t ms) {
    now_ = intro_start_ + ms * 1'000'000ull;
    update();
  }
  Rml::Element* status() const { return menu_->get("update-status"); }
  std::string state() const { return status()->GetAttribute("state", "(none)"); }

  uint64_t intro_start_ = 0;
  std::vector<std::string> opened_;
};

struct CheckingRow {
  const char* what;
  uint64_t check_starts_ms;  // after the intro's start
  uint64_t hidden_at_ms;
  uint64_t shown_at_ms;
};

void PrintTo(const CheckingRow& row, std::ostream* out) { *out << row.what; }

class UpdatePillChecking : public UpdatePill, public ::testing::WithParamInterface<CheckingRow> {};

// "checking" shows 0.8 s after the later of the intro's start + 1.02 s and
// the check's start.
TEST_P(UpdatePillChecking, ShowsOnlyWellAfterTheIntroAndTheChecksStart) {
  const CheckingRow& row = GetParam();
  at(row.check_starts_ms);
  qstl::update::apply_mock("checking");
  at(row.check_starts_ms);
  at(row.hidden_at_ms);
  EXPECT_EQ(state(), "(none)");
  at(row.shown_at_ms);
  EXPECT_EQ(state(), "checking");
}

INSTANTIATE_TEST_SUITE_P(Starts, UpdatePillChecking,
                         ::testing::Values(CheckingRow{"from the start", 0, 1810, 1830},
                                           CheckingRow{"during the intro", 600, 1810, 1830},
                                           CheckingRow{"after the intro", 3000, 3790, 3810}),
                         [](const auto& info) { return std::string(info.param.what[0] == 'f' ? "FromTheStart" : info.param.what[0] == 'd' ? "DuringTheIntro" : "AfterTheIntro"); });

TEST_F(UpdatePill, EachOutcomeOfTheCheckSetsThePill) {
  at(2000);
  qstl::update::apply_mock("available=v1.2.3");
  at(2100);
  EXPECT_EQ(state(), "available");
  EXPECT_EQ(text_of(menu_->get("update-pill-label")), "Update available: v1.2.3");

  // The pill follows the check only when the check changed: a state set
  // by hand stays until the next change.
  status()->SetAttribute("state", "hand-made");
  at(2200);
  EXPECT_EQ(state(), "hand-made");

  qstl::update::apply_mock("fail");
  at(3000);
  EXPECT_EQ(state(), "failed");
  EXPECT_FALSE(status()->IsClassSet("faded"));
  at(9000);  // exactly 6 s later
  EXPECT_FALSE(status()->IsClassSet("faded"));
  at(9020);
  EXPECT_TRUE(status()->IsClassSet("faded"));

  // A new failure is bright again.
  qstl::update::apply_mock("uptodate");
  at(9100);
  qstl::update::apply_mock("fail");
  at(9200);
  EXPECT_EQ(state(), "failed");
  EXPECT_FALSE(status()->IsClassSet("faded"));

  // Up to date, no release and a check forgotten take the pill away.
  const char* gone[] = {"uptodate", "404", "idle"};
  uint64_t t = 10000;
  for (const char* outcome : gone) {
    SCOPED_TRACE(outcome);
    qstl::update::apply_mock("available=v2.0.0");
    at(t += 100);
    EXPECT_EQ(state(), "available");
    if (std::string(outcome) == "idle") {
      // Forgetting the check starts its change count anew.
      qstl::update::reset_for_testing();
    } else {
      qstl::update::apply_mock(outcome);
    }
    at(t += 100);
    EXPECT_EQ(state(), "(none)");
  }
}

// A check asked for again after an outcome (from the settings window)
// takes that outcome away and shows its own look, bright, after its delay.
TEST_F(UpdatePill, ANewCheckReplacesTheLastOutcome) {
  uint64_t t = 2000;
  for (const char* outcome : {"fail", "available=v1.2.3"}) {
    SCOPED_TRACE(outcome);
    qstl::update::apply_mock(outcome);
    at(t += 100);
    at(t += 7000);  // a failure has faded by now
    ASSERT_NE(state(), "(none)");
    qstl::update::apply_mock("checking");
    at(t += 100);
    EXPECT_EQ(state(), "(none)");
    at(t += 850);
    EXPECT_EQ(state(), "checking");
    EXPECT_FALSE(status()->IsClassSet("faded"));
    qstl::update::apply_mock("uptodate");
    at(t += 100);
  }
}

TEST_F(UpdatePill, APressOpensTheReleasePageUnlessTheMenuTakesIt) {
  qstl::update::apply_mock("available=v1.2.3");
  at(2000);
  ASSERT_EQ(state(), "available");
  click(menu_->get("update-pill"));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], qstl::update::release_page_url());

  class Cover : public Document {
   public:
    Cover() : Document("<rml><body><button id=\"b\">Cover</button></body></rml>", false, kScopeWindow) {}
    bool focus_default() override { return get("b")->Focus(true); }
  };
  push_document(std::make_unique<Cover>(), true);
  menu_->suspend();
  click(menu_->get("update-pill"));  // only refocuses the cover
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(UpdatePill, AnAvailableReleaseIsDrawnUnderTheMenu) {
  auto raster = [this] {
    context_->Update();
    auto* fonts = dynamic_cast<Rml::FreeTypeFontEngine*>(context_->font_engine());
    Rml::DrawList list;
    Rml::build_draw_list(*context_, fonts, list);
    return Rml::rasterize(list, 1920, 1080);
  };
  at(2000);
  const Rml::Image before = raster();
  qstl::update::apply_mock("available=v1.2.3");
  at(2100);
  const Rml::Image after = raster();
  const Rml::LayoutBox& box = menu_->get("update-pill")->GetBox();
  ASSERT_GT(box.width, 20.0f);
  ASSERT_GT(box.height, 8.0f);
  int changed = 0, total = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y) {
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
      const Rml::Colour a = before.pixel(x, y), b = after.pixel(x, y);
      ++total;
      if (a.red != b.red || a.green != b.green || a.blue != b.blue) ++changed;
    }
  }
  EXPECT_GT(changed, total / 10) << "the pill's box looks as it did without a release";
}

}  // namespace
}  // namespace qstl::ui::test
