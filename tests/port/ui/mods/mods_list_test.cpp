// The mods window's list and overview: long names, the badges, the
// selection across scans, the running game's view, mods turned off for the
// run, an unreadable folder, and the one scan two windows share.
#include <future>
#include <stdexcept>

#include "port/ui/mods/mods_fixture.h"
#include "qstl/launcher/integration.h"
#include "qstl/mods/control.h"
#include "qstl/ui/menu_entries.h"

namespace qstl::ui::test {
namespace {

// Most tests here prepare a scan or a loaded state, open the window and compare the exact strings
// of the rows, badges and overview page. Where the folder and the running game could disagree, the
// prepared data makes them differ on purpose, so the text shows which of the two the window used.
// The test of the shared scan holds its scanner at a gate and therefore avoids open(), which would
// wait for the result.
class ModsList : public ModsUi {};

TEST(ModsTexts, LongNamesAreCutAtThirtyFourCharactersWithoutTheBlanksBeforeTheCut) {
  const std::string forty(40, 'n');
  struct Case {
    std::string text;
    std::string shown;
  };
  // The limit counts characters, and the mark comes on top of it. In the second case the cut at 34
  // falls just after four blanks, which go too, leaving 30 letters and the mark. A text of exactly
  // 34 stays whole. The last case uses a letter of two bytes in UTF-8: a cut by bytes would leave
  // 17 of them, not 34.
  const Case cases[] = {
      {forty, std::string(34, 'n') + "\u2026"},
      {std::string(30, 'a') + "    " + "bbbbbb", std::string(30, 'a') + "\u2026"},
      {std::string(34, 'c'), std::string(34, 'c')},
      {[] {
         std::string s;
         for (int i = 0; i < 36; ++i) s += "\u00e9";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 34; ++i) s += "\u00e9";
         return s + "\u2026";
       }()},
  };
  for (const Case& c : cases) EXPECT_EQ(ellipsize(c.text, 34), c.shown) << c.text;
}

TEST_F(ModsList, RowsShowTheirNameAndStateInLoadOrder) {
  auto long_name = mod("long", true, true);
  long_name.name = std::string(40, 'L');
  // One entry for each badge. The first two are enabled as well, so the expected badges also show
  // that a missing folder or a problem wins over "On".
  give({mod("gone", true, true, false, false), mod("broken", true, true, true, false), mod("fresh", false, false),
        long_name, mod("resting", true, false)});
  open();
  EXPECT_EQ(names(), (std::vector<std::string>{"gone", "broken", "fresh", std::string(34, 'L') + "\u2026", "resting"}));
  EXPECT_EQ(badges(), (std::vector<std::string>{"Missing", "Problem", "New", "On", "Off"}));
  EXPECT_EQ(text_of(rows()[0]->key_element()), "Overview");
  EXPECT_EQ(window_->selection(), "overview");
}

TEST_F(ModsList, ASelectedModThatLeavesTheListFallsBackToTheOverview) {
  give({mod("a", true, true), mod("b", true, true)});
  open();
  // Drops the cues of opening the window, so that the comparison below sees only what the
  // selection plays.
  cues_.clear();
  select(1);
  EXPECT_EQ(window_->selection(), "mod:b");
  EXPECT_EQ(cues_, std::vector<int>{10});
  // Still named in load_order.txt: it stays, marked missing, and selected.
  give({mod("a", true, true), mod("b", true, true, false, false)});
  rescan();
  EXPECT_EQ(badges(), (std::vector<std::string>{"On", "Missing"}));
  EXPECT_EQ(window_->selection(), "mod:b");
  // Row 0 is the overview and row 1 is mod a, so b is row 2.
  EXPECT_TRUE(rows()[2]->is_selected());
  give({mod("a", true, true)});
  rescan();
  EXPECT_EQ(window_->selection(), "overview");
  EXPECT_TRUE(rows()[0]->is_selected());
  // The detail page must follow the selection back: its heading is now the overview's, not that of
  // mod b.
  EXPECT_EQ(detail_texts("mod-header heading"), std::vector<std::string>{"Mods"});
}

TEST_F(ModsList, InTheRunningGameTheOverviewShowsWhatLoadedAndForbidsChanges) {
  ModsDigest running{};
  running[0] = 0xAB;
  running[1] = 0xCD;
  mods_testing::set_loaded([running] {
    LoadedMods loaded;
    loaded.started = true;
    loaded.loaded = true;
    loaded.count = 2;
    loaded.content_digest = running;
    return loaded;
  });
  // Three mods are on in the folder while the game reports two loaded, so "2 on" below can only
  // come from the running game.
  give({mod("a", true, true), mod("b", true, true), mod("c", true, true)});
  open(true);
  EXPECT_EQ(window_->lock_reason(), "Return to the start menu to change mods.");
  // Eight hex digits cover the first four bytes: AB, CD and two zeros give "abcd0000".
  const std::string hash = qstl::mods::digest_hex(running, 8);
  EXPECT_EQ(hash, "abcd0000");
  EXPECT_EQ(detail_texts("mod-header small"), std::vector<std::string>{"2 on \u00b7 content abcd0000"});
  const auto overview_notes = notes(detail().element());
  ASSERT_FALSE(overview_notes.empty());
  EXPECT_EQ(overview_notes.front(), "Return to the start menu to change mods.");
  // Entry 0 is the count line in the header, so the explanation is entry 1.
  EXPECT_EQ(detail_texts("small").at(1),
            "The content hash this game was started with: everyone in an online game needs the same one. It covers "
            "this build of Quistal and the mods that loaded, in their order.");
}

TEST_F(ModsList, WithNoModOnTheCountLineReadsStockContent) {
  give({mod("a", true, false)});
  open();
  // The digest is whatever the scan produced, so the expected texts are built from the window's
  // own result: 8 digits in the header and all 64 in the path line.
  const ModsDigest digest = window_->result().content_digest;
  EXPECT_EQ(detail_texts("mod-header small"),
            std::vector<std::string>{"Stock content \u00b7 " + qstl::mods::digest_hex(digest, 8)});
  EXPECT_EQ(detail_texts("file-path.mods-hash"), std::vector<std::string>{qstl::mods::digest_hex(digest, 64)});
  // The folder comes after the hash, hence back(). It is shown with forward slashes on every
  // platform.
  EXPECT_EQ(detail_texts("file-path").back(), mods_.generic_string());
}

TEST_F(ModsList, ModsTurnedOffForTheRunDisableTheFolderButton) {
  use_options({"--no-mods"});
  open();
  EXPECT_EQ(list_empty(), "Mods are off for this run.");
  Rml::Element* icon_button = list().element()->QuerySelector("header .icon-button");
  ASSERT_NE(icon_button, nullptr);
  // Either form of the disabled state is accepted.
  EXPECT_TRUE(icon_button->IsPseudoClassSet("disabled") || icon_button->HasAttribute("disabled"));
  EXPECT_EQ(window_->lock_reason(), "Mods are off for this run (--no-mods).");
  const auto smalls = detail_texts("small");
  // The sentence has to be among the small texts, but its position isn't fixed.
  EXPECT_NE(std::find(smalls.begin(), smalls.end(), "Mods are off for this run (--no-mods)."), smalls.end());
  EXPECT_TRUE(detail_texts("file-path").size() == 1u) << "only the hash; no folder";
}

TEST_F(ModsList, AFolderThatCannotBeReadIsAProblemOfTheOverview) {
  // The return type is spelled out because the body only throws. It would otherwise be deduced as
  // void, which doesn't fit the scanner's type.
  mods_testing::set_scanner([](const qstl::mods::ScanRequest&) -> qstl::mods::ScanResult {
    throw std::runtime_error("denied");
  });
  open();
  EXPECT_EQ(list_empty(), "No mods yet.");
  // The whole list is compared, so the exception's own text, "denied", must not appear as a note.
  EXPECT_EQ(notes(detail().element()->QuerySelector(".mods-issues")),
            std::vector<std::string>{"The mods folder couldn't be read."});
}

TEST_F(ModsList, TwoWindowsShareOneScanAndAHeldScanNeverBlocksTheWindow) {
  std::promise<void> gate;
  // Shared because the scanner is stored as a copyable function, and a plain future can't be
  // copied.
  std::shared_future<void> open_gate = gate.get_future().share();
  int scans = 0;
  mods_testing::set_scanner([open_gate, &scans](const qstl::mods::ScanRequest&) {
    ++scans;
    // Holds the scan until the test opens the gate. The frames below run meanwhile, which they
    // could not do if the scan ran on the window's thread.
    open_gate.wait();
    qstl::mods::ScanResult scan;
    scan.folder_is_dir = 1;
    scan.mods.push_back(mod("late", true, true));
    return scan;
  });
  ModsWindow* first = open_mods_window(false);
  frame();
  ModsWindow* second = open_mods_window(false);
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_TRUE(scan_running());
  // Set by hand, since open() would wait for a scan that can't finish yet.
  window_ = second;
  EXPECT_EQ(list_empty(), "Reading the mods folder\u2026");
  EXPECT_EQ(detail_texts("file-path.mods-hash"), std::vector<std::string>{"\u2026"});
  // Must come before settle(), which waits for the held scan.
  gate.set_value();
  settle();
  EXPECT_EQ(scans, 1);
  EXPECT_EQ(names(), std::vector<std::string>{"late"});
  // The first window shows the same result, although the scanner ran only once.
  window_ = first;
  EXPECT_EQ(names(), std::vector<std::string>{"late"});
}

TEST_F(ModsList, PlayRestartsOnlyWhenTheFolderDiffersFromWhatTheGameLoaded) {
  ModsDigest at_start{};
  at_start[5] = 7;
  // Captures at_start by reference, so assigning to it later changes what the game is said to have
  // loaded.
  mods_testing::set_loaded([&at_start] {
    LoadedMods loaded;
    loaded.started = true;
    loaded.loaded = true;
    loaded.mods_digest = at_start;
    return loaded;
  });
  give({mod("a", true, false)});
  open();
  EXPECT_TRUE(mods_restart_needed());
  EXPECT_EQ(notes(detail().element()->QuerySelector(".mods-notes")),
            std::vector<std::string>{"Changes apply when you press Play: Quistal restarts first."});
  // Now the loaded digest equals the folder's, and the answer turns to false without another scan
  // or frame.
  at_start = window_->result().scan.digest;
  EXPECT_FALSE(mods_restart_needed());
}

TEST_F(ModsList, TheStartMenusModsEntryOpensTheWindow) {
  qstl::launcher::integration::register_menu_entries();
  // If no entry has this id, nothing opens and the check for the window below fails.
  for (MenuEntry* e : all_menu_entries(MenuList::start_menu)) {
    if (e->id == "mods") {
      EXPECT_EQ(e->label, "Mods");
      EXPECT_EQ(e->order, 30);
      e->action();
    }
  }
  poll_scan(true);
  frame();
  // The entry's action returns no window, so it is looked up as the top document and window_ stays
  // null.
  auto* window = dynamic_cast<ModsWindow*>(top_interactive_document());
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->in_game());
}

}  // namespace
}  // namespace qstl::ui::test
