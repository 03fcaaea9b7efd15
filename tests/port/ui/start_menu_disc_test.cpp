// The start menu's disc panel: the status, hint and version texts for each
// kind of disc image, rejected drops that keep the chosen disc, the file
// dialog behind Play and "Change" with its picking state, its answer and its
// failure, the press debounce after a covering window closes, and, with the
// game booted in place, another chosen disc shown as a pending switch.
#include <gtest/gtest.h>

#include <filesystem>

#include "port/ui/start_menu_fixture.h"
#include "qstl/launcher/live.h"
#include "support/disc_image_builder.h"
#include "support/scratch_dir.h"

namespace qstl::ui::test {
namespace {

// Each test gets its own scratch directory with three written images and a text file, while the
// setting starts out empty. A test picks a disc by writing discPath and running a frame, since the
// panel takes up the new setting in the menu's update.
class DiscPanel : public StartMenu {
 protected:
  void SetUp() override {
    StartMenu::SetUp();
    good_ = image("tufflet2.iso", "ZTKE99");
    other_ = image("other.iso", "GXXE01");
    text_ = (scratch_.path() / "notes.txt").string();
    // Whole boot regions, but cut short inside its one file.
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(0x9000, 0x11));
    test_support::DiscLayout layout;
    std::vector<uint8_t> cut = builder.build(&layout);
    // The cut follows the offset the builder reports, so it lands inside the file wherever the
    // builder places it: 0x100 of its 0x9000 bytes remain. The header still carries the wanted
    // game code, so the image has to be refused for its length and not for its id.
    cut.resize(layout.files.at(0).offset + 0x100);
    cut_ = (scratch_.path() / "cut.iso").string();
    test_support::write_file(cut_, cut);
    const std::string words = "not a disc";
    test_support::write_file(text_, std::span(reinterpret_cast<const uint8_t*>(words.data()), words.size()));
  }
  std::string image(const char* name, const char* id) {
    test_support::DiscImageBuilder builder;
    // The title is the same for each image made here, so good_ and other_ differ only by game code
    // and the mismatch status must come from the id.
    builder.game_code(id).title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    const std::string path = (scratch_.path() / name).string();
    test_support::write_file(path, builder.build());
    return path;
  }
  std::string attr() const { return menu_->get("disc-status")->GetAttribute("status"); }
  std::string label() const { return text_of(menu_->get("disc-status-label")); }
  std::string hint() const { return text_of(menu_->get("disc-hint")); }
  std::string version() const { return text_of(menu_->get("disc-version")); }
  bool hint_has(const char* c) const { return menu_->get("disc-hint")->IsClassSet(c); }

  test_support::ScratchDir scratch_{"quistal-disc-panel"};
  std::string good_, other_, cut_, text_;
};

TEST_F(DiscPanel, StatusHintAndVersionForEachKindOfImage) {
  const std::string formats = "Choose a Vantor disc image: ISO, GCM, CISO, GCZ, RVZ, WIA, NFS or\u00a0TGC.";
  struct Case {
    std::string path;
    const char *attr, *label, *hint_class;
    std::string hint, version;
  };
  // One menu walks through the rows in order, so each row also checks that the texts and classes
  // of the row before are gone: the tip of the empty path must vanish for good_, and the disc
  // details of good_ must give way to the bare file name for other_.
  const Case cases[] = {
      {"", "none", "No disc image chosen", "tip", "You can also drop a disc image onto this window.", ""},
      {good_, "good", "Disc ready", nullptr, "", "Vantor \u2022 USA \u2022 ZTKE99"},
      {other_, "mismatch", "Not a Tufflet 2 disc", "mismatch", "Quistal needs the USA Vantor release (ZTKE99).",
       "other.iso"},
      {text_, "bad", "Not a readable disc image", "bad", formats, "notes.txt"},
      {cut_, "bad", "Not a readable disc image", "bad", formats, "cut.iso"},
      {(scratch_.path() / "gone <b>&.iso").string(), "bad", "File not found", "bad",
       "It may have been moved or renamed. Choose it again.", "gone <b>&.iso"},
  };
  for (const Case& c : cases) {
    qstl::settings().backend.discPath.set(c.path);
    frame();
    EXPECT_EQ(attr(), c.attr) << c.path;
    EXPECT_EQ(label(), c.label) << c.path;
    EXPECT_EQ(hint(), c.hint) << c.path;
    for (const char* k : {"tip", "mismatch", "bad"}) {
      EXPECT_EQ(hint_has(k), c.hint_class != nullptr && std::string(k) == c.hint_class) << c.path << " " << k;
    }
    // A usable disc shows its details, the others just the file name without its directory. The
    // name holding a tag and an ampersand must come back as literal text, not be parsed as markup.
    EXPECT_EQ(version(), c.version) << c.path;
    EXPECT_EQ(menu_->get("disc-line")->IsClassSet("empty"), c.path.empty()) << c.path;
  }
}

TEST_F(DiscPanel, RejectedDropsKeepTheChosenDisc) {
  qstl::settings().backend.discPath.set(good_);
  frame();
  menu_->set_drop_hover(true);
  EXPECT_TRUE(menu_->document()->IsClassSet("drop-hover"));
  menu_->drop_file(text_);
  EXPECT_FALSE(menu_->document()->IsClassSet("drop-hover"));
  EXPECT_EQ(qstl::settings().backend.discPath.get(), good_);
  EXPECT_EQ(attr(), "bad");
  EXPECT_EQ(label(), "Not a readable disc image");
  EXPECT_NE(hint().find(" Your disc is unchanged."), std::string::npos) << hint();
  EXPECT_EQ(version(), "notes.txt");
  // The setting still names good_, so a panel that simply read it again in this frame would go
  // back to "good" and hide why the drop failed.
  frame();
  EXPECT_EQ(attr(), "bad") << "the rejected drop stays shown";

  menu_->drop_file(good_);  // the disc already chosen: shown again at once
  EXPECT_EQ(attr(), "good");
  menu_->drop_file(other_);
  const std::string second = image("second.iso", "ZTKE99");
  menu_->drop_file(second);  // a different good disc takes the setting
  EXPECT_EQ(qstl::settings().backend.discPath.get(), second);
  frame();
  EXPECT_EQ(attr(), "good");
  EXPECT_TRUE(hint().empty()) << "the rejected drop is forgotten";
}

TEST_F(DiscPanel, PlayWithoutADiscOpensTheFileDialog) {
  // Return during the intro would only cut it short, so the intro has to be over before Play can
  // react.
  settle();
  ASSERT_TRUE(item(0)->Focus(true));
  key(SDLK_RETURN);
  ASSERT_EQ(dialogs_.size(), 1u);
  const auto& filters = dialogs_[0].filters;
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0], (skellan::fs::DialogFilter{"Vantor Disc Images", "iso;gcm;ciso;gcz;rvz;wia;nfs;tgc"}));
  EXPECT_EQ(filters[1], (skellan::fs::DialogFilter{"All Files", "*"}));
  EXPECT_FALSE(dialogs_[0].allow_many);
  frame();
  EXPECT_TRUE(menu_->picking());
  EXPECT_TRUE(menu_->document()->IsClassSet("picking"));
  EXPECT_EQ(attr(), "picking");
  EXPECT_EQ(label(), "Waiting for the file dialog...");
  key(SDLK_RETURN);  // Play while picking does nothing
  // good_ would be accepted at another time, so the empty setting below shows that the drop was
  // ignored and not refused for its content.
  menu_->drop_file(good_);  // nor does a drop
  EXPECT_EQ(dialogs_.size(), 1u);
  EXPECT_TRUE(qstl::settings().backend.discPath.get().empty());

  answer_dialog({skellan::file_select::Outcome::cancelled, {}, {}});
  frame();
  EXPECT_EQ(attr(), "none") << "cancelling restores the status";
  click(menu_->get("disc-change"));
  ASSERT_EQ(dialogs_.size(), 2u);
  answer_dialog({skellan::file_select::Outcome::ok, {good_}, {}});
  frame();
  EXPECT_EQ(qstl::settings().backend.discPath.get(), good_);
  EXPECT_EQ(attr(), "good");
  EXPECT_EQ(text_of(menu_->items()[0].label), "Play");
}

TEST_F(DiscPanel, AFailedDialogSaysSoUntilTheNextOne) {
  settle();
  click(menu_->get("disc-change"));
  ::testing::internal::CaptureStderr();
  // The other two members of the result are empty, so the reason in the log has to come from the
  // outcome alone. The line is due within the callback, before a frame runs.
  answer_dialog({skellan::file_select::Outcome::unsupported, {}, {}});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "qstl: start menu: the file dialog could not open: no backend\n");
  frame();
  EXPECT_EQ(hint(), "Couldn't open a file dialog. Drop a disc image onto this window instead.");
  EXPECT_TRUE(hint_has("mismatch"));
  click(menu_->get("disc-change"));
  frame();
  EXPECT_EQ(attr(), "picking");
  answer_dialog({skellan::file_select::Outcome::cancelled, {}, {}});
  frame();
  EXPECT_EQ(hint(), "You can also drop a disc image onto this window.");
}

TEST_F(DiscPanel, PressesRightAfterACoveringWindowClosesAreIgnored) {
  settle();
  menu_->suspend();
  menu_->resume();  // uncovered now
  struct Press {
    uint64_t after_ms;  // since the previous press (the first: since uncovering)
    bool opens;
  };
  // An ignored press starts the wait again. The second and third presses come 700 and 1100 ms
  // after the uncovering, but only 400 ms after the press before, and stay ignored; the fourth
  // opens after a pause of 600 ms. Counting from the uncovering alone would already let the third
  // one through.
  const Press presses[] = {{300, false}, {400, false}, {400, false}, {600, true}};
  size_t opened = 0;
  for (const Press& p : presses) {
    now_ += p.after_ms * 1000000ull;
    click(menu_->get("disc-change"));
    if (p.opens) ++opened;
    EXPECT_EQ(dialogs_.size(), opened) << p.after_ms;
    // This runs for ignored presses too, where no callback is stored and it merely marks the
    // dialog closed. The frame of 0 ms keeps the gaps as listed.
    answer_dialog({skellan::file_select::Outcome::cancelled, {}, {}});
    frame(0);
  }
}

// In place the panel speaks of the boot disc: another good choice is a
// pending switch, a bad one keeps the current disc, and a change of the
// pending relaunch looks at the boot disc again.
TEST_F(DiscPanel, InPlaceAnotherDiscIsAPendingSwitch) {
  // Takes the fixture's menu off the stack, so that the in-place one stands alone. The read
  // helpers of the class would still look at menu_, hence the lambdas on live below.
  menu_->hide(true);
  frame();
  // Boot disc and setting have to agree before the menu is made; a difference between them is what
  // shows as a pending switch.
  qstl::startup::set_disc_path(good_);
  qstl::settings().backend.discPath.set(good_);
  auto* live = static_cast<Prelaunch*>(push_document(std::make_unique<Prelaunch>(true), true));
  frame();
  auto status = [&] { return live->get("disc-status")->GetAttribute("status"); };
  auto status_label = [&] { return text_of(live->get("disc-status-label")); };
  auto status_hint = [&] { return text_of(live->get("disc-hint")); };
  EXPECT_EQ(status(), "good");
  EXPECT_TRUE(status_hint().empty()) << "no tip in place";
  const std::string second = image("second.iso", "ZTKE99");
  qstl::settings().backend.discPath.set(second);
  frame();
  EXPECT_EQ(status(), "pending");
  EXPECT_EQ(status_label(), "Switching disc...");
  qstl::settings().backend.discPath.set(text_);
  frame();
  EXPECT_EQ(status(), "bad");
  EXPECT_EQ(status_label(), "Not a readable disc image");
  EXPECT_EQ(status_hint(),
            "Choose a Vantor disc image: ISO, GCM, CISO, GCZ, RVZ, WIA, NFS or\u00a0TGC. The game keeps using the "
            "current disc.");

  qstl::settings().backend.discPath.set(good_);
  frame();
  EXPECT_EQ(status(), "good");
  // The setting does not change here, so the panel keeps the result of its earlier look at the
  // file although the file is gone.
  std::filesystem::remove(good_);
  frame();
  EXPECT_EQ(status(), "good") << "nothing asked for a new look";
  qstl::launcher::live::testing::set_pending({&qstl::settings().interface.liveBackground});
  frame();
  EXPECT_EQ(status(), "bad") << "a relaunch now pending looks at the boot disc again";
  EXPECT_EQ(status_label(), "File not found");
  // The pending list and the startup path live outside the fixture and would carry over into later
  // tests.
  qstl::launcher::live::testing::set_pending({});
  qstl::startup::set_disc_path("");
}

}  // namespace
}  // namespace qstl::ui::test
