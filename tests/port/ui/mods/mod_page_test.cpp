// A mod's page and the load-order writes behind its buttons: a mod whose
// folder is gone, a broken mod, moves over missing entries, new mods,
// conflicts, the header's word and file lines, a write that fails, texts
// shown as written, and the running game's lock.
#include <unistd.h>

#include "port/ui/mods/mods_fixture.h"
#include "support/permissions.h"

namespace qstl::ui::test {
namespace {

// The expected first line of a rewritten load_order.txt. The tests compare the whole file with it,
// so its wording must match the writer's to the byte.
const std::string kHeader =
    "# Quistal mod load order: top = lowest priority, bottom = highest. \"-\" turns a mod off.\n";

// Two kinds of setup feed these tests: give() hands over made-up mods for states that are awkward
// to build on disk, while write_mod() and write_load_order() make real folders, so that a press
// can be checked against the file it writes.
class ModPage : public ModsUi {
 protected:
  // A button that is not on the page counts as not enabled too. A false result alone does not show
  // that the button is there; button_labels() or focus_button() does.
  bool enabled(const std::string& label) const {
    ControlledButton* b = button(label);
    return b != nullptr && !b->is_disabled();
  }
  // Focuses a page button, also a disabled one, as the keys can.
  void focus_button(const std::string& label) {
    ControlledButton* b = button(label);
    ASSERT_NE(b, nullptr) << label;
    // When the button's own focus() refuses, the focus is set through the context instead, so that
    // a test can read the help note that says why the button is disabled.
    if (!b->focus()) {
      ASSERT_TRUE(context_->set_focus(b->element(), true));
    }
    frame();
  }
  // Finds the button by its label at each call, so no pointer from before the last rebuild of the
  // page is used. The page is ready to be read again when this returns.
  void press(const std::string& label) {
    ControlledButton* b = button(label);
    ASSERT_NE(b, nullptr) << label;
    b->press();
    settle();
    frame();
  }
  static bool contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
  }
};

TEST_F(ModPage, AModWhoseFolderIsGoneCanOnlyBeRemovedFromTheList) {
  // The fourth argument sets this mod apart from the broken one in the next test, which passes
  // true there; both pass false as the last one.
  auto gone = mod("gone", true, true, false, false);
  gone.issues.push_back({qstl::mods::Severity::error, {}, "Its folder is missing."});
  // The missing mod stands between two others, so being first or last cannot be what disables Move
  // Up and Move Down.
  give({mod("a", true, true), gone, mod("c", true, true)});
  open();
  select(1);
  EXPECT_EQ(detail_texts("mod-overview heading"),
            std::vector<std::string>{"load_order.txt lists this mod, but its folder is gone."});
  EXPECT_TRUE(detail().element()->QuerySelector("mod-overview")->IsClassSet("problem"));
  EXPECT_TRUE(detail_texts("mod-overview small").empty()) << "no files line";
  // With start position 0, rfind matches at the beginning of the string alone, so npos means that
  // the line does not begin with "Position".
  for (const std::string& s : detail_texts("small")) EXPECT_EQ(s.rfind("Position", 0), std::string::npos) << s;
  // The mod does carry an issue, but the overview's heading already tells of the missing folder,
  // so no section repeats it.
  EXPECT_FALSE(contains(detail_texts("section-heading"), "Problems"));
  EXPECT_EQ(button_labels(), (std::vector<std::string>{"Remove From List", "Move Up", "Move Down"}));
  EXPECT_TRUE(enabled("Remove From List"));
  EXPECT_FALSE(enabled("Move Up"));
  EXPECT_FALSE(enabled("Move Down"));
  EXPECT_EQ(detail_texts("file-path"), std::vector<std::string>{"/mods/gone"});
  focus_button("Move Up");
  EXPECT_EQ(help_notes(), "Its folder is gone. Put it back, or remove it from the list.");
  // Cleared before the focus moves, so the exact comparison below also proves that moving the
  // focus plays no cue and that the held key is refused once, not repeatedly.
  cues_.clear();
  focus_button("Move Down");
  hold_enter();
  EXPECT_EQ(cues_, std::vector<int>{13}) << "a press on a disabled button is refused";
}

TEST_F(ModPage, ABrokenModCanBeTurnedOffButNotOn) {
  auto broken = mod("broken", true, true, true, false);
  broken.issues.push_back({qstl::mods::Severity::error, "files/x.bin", "The file is larger than 64 MiB."});
  give({mod("a", true, true), broken});
  open();
  select(1);
  EXPECT_EQ(detail_texts("mod-overview heading"), std::vector<std::string>{"This mod has problems and won't load."});
  EXPECT_TRUE(enabled("Turn Off"));
  EXPECT_FALSE(enabled("Move Up"));
  focus_button("Move Up");
  EXPECT_EQ(help_notes(), "Fix the problems below to move it.");
  // notes() gives a note's message and its path run together, with nothing between them.
  EXPECT_EQ(notes(detail().element()->QuerySelector(".mods-issues")),
            std::vector<std::string>{"The file is larger than 64 MiB.files/x.bin"});

  // The same mod, now listed as off: turning it on is refused, though turning it off was allowed.
  // The new state reaches the page through rescan().
  broken.enabled = 0;
  give({mod("a", true, true), broken});
  rescan();
  EXPECT_FALSE(enabled("Turn On"));
  focus_button("Turn On");
  EXPECT_EQ(help_notes(), "Fix the problems below to turn it on.");
}

TEST_F(ModPage, MovesSkipMissingEntriesAndEveryWriteDropsThem) {
  test_support::write_mod(mods_ / "a", "a", "1.0.0", {{"files/sys/a.txt", "a"}});
  test_support::write_mod(mods_ / "c", "c", "1.0.0", {{"files/sys/c.txt", "c"}});
  test_support::write_mod(mods_ / "d", "d", "1.0.0", {{"files/sys/d.txt", "d"}});
  // "b" has no folder, so it is listed as missing, and "-d" is a mod that is turned off.
  test_support::write_load_order(mods_, {"a", "b", "-d", "c"});
  open();
  ASSERT_EQ(names(), (std::vector<std::string>{"a", "b", "d", "c"}));
  EXPECT_EQ(badges(), (std::vector<std::string>{"On", "Missing", "Off", "On"}));
  select(2);
  // "d" is in the third row, but the missing "b" is not counted: a is 1, d is 2 and c is 3.
  EXPECT_TRUE(contains(detail_texts("small"), "Position 2 of 3."));
  cues_.clear();
  press("Move Up");
  EXPECT_EQ(cues_.front(), 10);
  // One move takes "d" past both the missing "b" and "a". "b" is gone from the file, and "d" keeps
  // its "-".
  EXPECT_EQ(read_order(), kHeader + "-d\na\nc\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"d", "a", "c"}));
  // The selection goes by id, not by row, so it follows "d" from the third row to the first.
  EXPECT_EQ(window_->selection(), "mod:d");
  EXPECT_TRUE(button("Move Up")->contains(focused())) << "the pressed button has the focus again";
  EXPECT_FALSE(enabled("Move Up"));
  EXPECT_EQ(help_notes(), "It is already at the top.");
}

// The mouse does what the keys do: a click on a row, or the pointer over
// it, shows its page, and a click on a page button acts on that mod.
TEST_F(ModPage, TheMouseChoosesAModAndItsButtonsAct) {
  for (const char* id : {"a", "b", "c"}) {
    test_support::write_mod(mods_ / id, id, "1.0.0", {{std::string("files/sys/") + id + ".txt", id}});
  }
  test_support::write_load_order(mods_, {"a", "b", "-c"});
  open();
  ASSERT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
  // One row comes before the mods in rows(), so index 2 is the second mod, "b", whereas select()
  // counts the mods from 0.
  click(rows()[2]->element());
  frame();
  EXPECT_EQ(window_->selection(), "mod:b");
  EXPECT_TRUE(contains(detail_texts("small"), "Position 2 of 3."));
  ASSERT_NE(button("Move Up"), nullptr);
  click(button("Move Up")->element());
  settle();
  frame();
  EXPECT_EQ(read_order(), kHeader + "b\na\n-c\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(window_->selection(), "mod:b");

  click(rows()[3]->element());
  frame();
  EXPECT_EQ(window_->selection(), "mod:c");
  ASSERT_NE(button("Turn On"), nullptr);
  click(button("Turn On")->element());
  settle();
  frame();
  EXPECT_EQ(read_order(), kHeader + "b\na\nc\n");

  // The pointer over a row shows that mod's page.
  context_->Update();
  const Rml::LayoutBox& box = rows()[2]->element()->GetBox();
  mouse_move(box.x + box.width / 2, box.y + box.height / 2);
  frame();
  // The order is now b, a, c, so the same row index that was "b" at the start is "a". No click is
  // needed to change the page from "c".
  EXPECT_EQ(window_->selection(), "mod:a");
  EXPECT_TRUE(contains(detail_texts("small"), "Position 2 of 3."));
}

TEST_F(ModPage, ANewModTurnedOnIsWrittenOnAndOneMovedIsWrittenOff) {
  test_support::write_mod(mods_ / "a", "a", "1.0.0", {{"files/sys/a.txt", "a"}});
  test_support::write_mod(mods_ / "n", "n", "1.0.0", {{"files/sys/n.txt", "n"}});
  test_support::write_mod(mods_ / "z", "z", "1.0.0", {{"files/sys/z.txt", "z"}});
  // "n" and "z" have folders but no line in the file, which makes them new; they are listed after
  // "a".
  test_support::write_load_order(mods_, {"a"});
  open();
  ASSERT_EQ(names(), (std::vector<std::string>{"a", "n", "z"}));
  select(1);
  EXPECT_EQ(detail_texts("mod-overview heading"), std::vector<std::string>{"New: turn it on to use it."});
  press("Turn On");
  // "z" was not touched, so it stays out of the file and is still new.
  EXPECT_EQ(read_order(), kHeader + "a\nn\n");
  select(2);
  press("Move Up");
  // Moving "z" above "n" gives it a line, with "-" because a move does not turn a new mod on.
  EXPECT_EQ(read_order(), kHeader + "a\n-z\nn\n");
}

TEST_F(ModPage, ConflictsShowTwentyLinesAndCountTheRest) {
  auto winner = mod("x", true, true);
  winner.name = "Big <Mod>";
  std::vector<qstl::mods::Conflict> conflicts;
  // The last field names the mod that brings the whole archive: the winner "x" here, the
  // overridden "y" in the next entry, and none in the entries after that, whose lines get no
  // remark.
  conflicts.push_back({"/sys/a<b>.txt", "x", {"y"}, "x"});
  conflicts.push_back({"/sys/arc.szs/c.bti", "x", {"y"}, "y"});
  for (int i = 0; i < 20; ++i) conflicts.push_back({"/k" + std::to_string(i), "x", {"y"}, ""});
  conflicts.push_back({"/other", "y", {"z"}, ""});  // another pair: not counted
  // Here "x" is the one overridden, and this still counts for its page. That makes 2 + 20 + 1 = 23
  // conflicts, so 20 lines are shown and the last line says "and 3 more".
  conflicts.push_back({"/last", "y", {"x"}, ""});
  give({mod("y", true, true), winner, mod("z", true, true)}, conflicts);
  open();
  select(1);
  const auto lines = detail_texts("mod-conflicts small");
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "Big <Mod> overrides y: sys/a<b>.txt (whole archive)");
  EXPECT_EQ(lines[1], "Big <Mod> overrides y: sys/arc.szs/c.bti (on top of the whole archive)");
  EXPECT_EQ(lines[2], "Big <Mod> overrides y: k0");
  EXPECT_EQ(lines[20], "and 3 more");
}

TEST_F(ModPage, TheHeaderMarksLongWordsAndTheFilesLineUsesBinaryUnits) {
  struct Case {
    std::string name;
    uint32_t files;
    uint64_t bytes;
    bool long_word;
    std::string files_line;
  };
  // A word of 15 letters is marked and one of 14 is not. The third name has 22 characters but no
  // long word, so the length of the whole name does not matter. 5242880 is 5 * 1024 * 1024; MiB
  // shows one decimal, B and KiB none.
  const Case cases[] = {
      {"abcdefghijklmno", 1, 512, true, "1 file \u00b7 512 B"},
      {"abcdefghijklmn", 2, 1024, false, "2 files \u00b7 1 KiB"},
      {"a mod with short words", 3, 5242880, false, "3 files \u00b7 5.0 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = mod("m", true, true);
    m.name = c.name;
    m.version = "1.2.0";
    m.author = "Sam";
    m.file_count = c.files;
    m.total_bytes = c.bytes;
    give({m});
    // The window stays open from one case to the next, so the later cases reach it by a rescan.
    if (window_ == nullptr) {
      open();
    } else {
      rescan();
    }
    select(0);
    Rml::Element* heading = detail().element()->QuerySelector("mod-header heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(text_of(heading->GetFirstChild()), c.name);
    EXPECT_EQ(heading->IsClassSet("long-word"), c.long_word);
    EXPECT_EQ(detail_texts("mod-header small"), std::vector<std::string>{"v1.2.0 \u00b7 m \u00b7 by Sam"});
    EXPECT_EQ(detail_texts("mod-overview small"), std::vector<std::string>{c.files_line});
  }
}

TEST_F(ModPage, AWriteThatFailsShowsTheWritersErrorAndKeepsTheOldFile) {
  test_support::write_mod(mods_ / "a", "a", "1.0.0", {{"files/sys/a.txt", "a"}});
  test_support::write_mod(mods_ / "b", "b", "1.0.0", {{"files/sys/b.txt", "b"}});
  test_support::write_load_order(mods_, {"a", "b"});
  const std::string before = read_order();
  open();
  select(1);
  // Without write permission on the folder no file can be created or replaced in it, while reading
  // the mods still works.
  std::filesystem::permissions(mods_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  cues_.clear();
  // Root is not held by mode bits, hence the helper. The button is pressed directly instead of
  // through press(), whose settle() would come before the check that no scan is running.
  ASSERT_TRUE(test_support::run_held_by_file_permissions([&] { button("Move Up")->press(); }));
  std::filesystem::permissions(mods_, std::filesystem::perms::owner_all);
  frame();
  EXPECT_EQ(cues_.front(), 13);
  EXPECT_EQ(modal_part("modal-title"), "Mods");
  ASSERT_NE(top_modal(), nullptr);
  EXPECT_NE(top_modal()->document()->QuerySelector("modal-header icon.warning"), nullptr) << "the warning icon";
  EXPECT_EQ(modal_part("modal-body").rfind("Could not write load_order.txt: ", 0), 0u) << modal_part("modal-body");
  EXPECT_FALSE(scan_running()) << "no scan after a failed write";
  EXPECT_EQ(read_order(), before);
  // A failed write must not leave a temporary file beside the load order either.
  for (const auto& e : std::filesystem::directory_iterator(mods_)) {
    EXPECT_EQ(e.path().filename().string().rfind(".load_order.txt.", 0), std::string::npos) << e.path();
  }
}

TEST_F(ModPage, NamesDescriptionsAndPathsShowAsWritten) {
  auto odd = mod("odd", true, true, true, false);
  odd.name = "<b>&x";
  odd.description = "</help-note> & more";
  odd.issues.push_back({qstl::mods::Severity::warning, "files/<i>.txt", "Bad <path>."});
  // What the game loaded at its start is separate from what the scan finds now. The mod gets a
  // different issue in each, so the checks below can tell which source a note came from.
  mods_testing::set_loaded([odd] {
    LoadedMods loaded;
    loaded.started = true;
    loaded.loaded = true;
    auto at_start = odd;
    at_start.issues = {{qstl::mods::Severity::error, "files/<x>", "Broke </note-text>."}};
    loaded.mods.push_back(at_start);
    return loaded;
  });
  // "other" is not among the mods given, so its id stands in the conflict line where a name would
  // be.
  give({odd}, {{"/<z>.txt", "odd", {"other"}, ""}});
  open(true);
  EXPECT_EQ(names(), std::vector<std::string>{"<b>&x"});
  select(0);
  Rml::Element* heading = detail().element()->QuerySelector("mod-header heading");
  EXPECT_EQ(text_of(heading->GetFirstChild()), "<b>&x");
  EXPECT_EQ(detail_texts("mod-overview p"), std::vector<std::string>{"</help-note> & more"});
  EXPECT_EQ(detail_texts("mod-conflicts small"), std::vector<std::string>{"<b>&x overrides other: <z>.txt"});
  EXPECT_EQ(notes(detail().element()->QuerySelector(".mods-issues")),
            std::vector<std::string>{"Bad <path>.files/<i>.txt"});
  const auto page_notes = notes(detail().element()->QuerySelector(".mods-notes"));
  // The first note is the running game's lock, the second the failure at the start.
  ASSERT_EQ(page_notes.size(), 2u);
  EXPECT_EQ(page_notes[1], "<b>&x didn't load: Broke </note-text>.files/<x>");
  EXPECT_EQ(texts(detail().element(), ".mods-notes issue-path"), std::vector<std::string>{"files/<x>"});
}

TEST_F(ModPage, InTheRunningGameEveryButtonIsLockedAndSaysWhy) {
  give({mod("a", true, true), mod("b", true, true)});
  open(true);
  select(0);
  EXPECT_EQ(notes(detail().element()->QuerySelector(".mods-notes")).front(), "Return to the start menu to change mods.");
  for (const char* label : {"Turn Off", "Move Up", "Move Down"}) EXPECT_FALSE(enabled(label)) << label;
  focus_button("Turn Off");
  EXPECT_EQ(help_notes(), "Return to the start menu to change mods.");
  cues_.clear();
  // Goes past the disabled button: the window itself must refuse the change, with the same cue and
  // without creating the file.
  window_->change_order(0, OrderAction::toggle);
  EXPECT_EQ(cues_, std::vector<int>{13});
  EXPECT_FALSE(std::filesystem::exists(mods_ / "load_order.txt"));
}

}  // namespace
}  // namespace qstl::ui::test
