// The mods window in a headless UI: a scratch mods folder given on the
// command line, prepared scans for the cases a real folder cannot show, a
// stand-in for what the game loaded, and readers of the list and pages.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mods/mods_testing.h"
#include "port/ui/ui_fixture.h"
#include "qstl/mods/options.h"
#include "qstl/ui/controls.h"
#include "qstl/ui/mods_testing.h"
#include "qstl/ui/mods_window.h"
#include "support/mod_tree_writer.h"
#include "support/scratch_dir.h"

namespace qstl::ui::test {

// Drives the mods window from prepared data: mod() builds list entries, give() installs a scanner
// that returns them, and open() or rescan() run one scan and one frame so that the readers can
// return rows, badges and page texts as plain strings. The readers go through window_, so open()
// must run first or the test must set the pointer itself. The scanner, the loaded state and the
// loader options are set through free functions rather than held by the fixture, so SetUp and
// TearDown reset them around each test.
inline qstl::mods::ModEntry mod(const std::string& id, bool listed, bool enabled, bool present = true,
                                bool loadable = true) {
  qstl::mods::ModEntry m;
  m.id = id;
  m.listed = listed;
  m.enabled = enabled;
  m.present = present;
  m.loadable = loadable;
  m.folder = std::filesystem::path("/mods") / id;
  return m;
}

class ModsUi : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    mods_testing::reset_scans();
    use_options({"--mods-dir=" + mods_.string()});
  }
  void TearDown() override {
    mods_testing::reset_scans();
    // Emptied for every test, because a test's scanner or loaded state may hold references to that
    // test's local variables.
    mods_testing::set_scanner({});
    mods_testing::set_loaded({});
    HeadlessUi::TearDown();
    qstl::mods::testing::reset_loader();
  }
  static void use_options(std::vector<std::string> args) {
    // SetUp has already parsed --mods-dir by the time a test passes options of its own, so the
    // loader is reset before each parse.
    qstl::mods::testing::reset_loader();
    args.insert(args.begin(), "quistal");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not grow or change from here on. A
    // null ends the array as in main() and isn't counted: {"--no-mods"} gives a count of 2 and
    // three pointers.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    qstl::mods::parse_options(static_cast<int>(args.size()), argv.data());
  }
  // Every following scan gives this list (folder and digest filled in).
  void give(std::vector<qstl::mods::ModEntry> mods, std::vector<qstl::mods::Conflict> conflicts = {},
            std::vector<qstl::mods::Issue> issues = {}) {
    qstl::mods::ScanResult scan;
    scan.folder = mods_;
    scan.folder_is_dir = 1;
    scan.mods = std::move(mods);
    scan.conflicts = std::move(conflicts);
    scan.issues = std::move(issues);
    // A mod counts as on only if it is enabled, present and loadable. An enabled mod whose folder
    // is missing adds 0.
    for (const auto& m : scan.mods) scan.on_count += (m.enabled && m.present && m.loadable) ? 1 : 0;
    // The scan is captured by value because the scanner outlives this call. Each scan returns a
    // new copy, whatever the request asks for.
    mods_testing::set_scanner([scan](const qstl::mods::ScanRequest&) { return scan; });
  }
  // Opens a window and lets its scan arrive.
  ModsWindow* open(bool in_game = false) {
    window_ = open_mods_window(in_game);
    settle();
    return window_;
  }
  void settle() {
    // The result is collected before the frame, so that the frame draws the list the readers will
    // look at.
    poll_scan(true);
    frame();
  }
  void rescan() {
    start_scan(false);
    settle();
  }
  // Depends on the page's order: the list is component 0 and the detail pane component 1. Both
  // must be of type Pane, since the cast isn't checked.
  Pane& list() const { return *static_cast<Pane*>(window_->page_components().at(0).get()); }
  Pane& detail() const { return *static_cast<Pane*>(window_->page_components().at(1).get()); }
  // Children of other types are skipped. The overview is row 0, so the first mod is row 1.
  std::vector<GroupButton*> rows() const {
    std::vector<GroupButton*> out;
    for (const auto& child : list().children()) {
      if (auto* row = dynamic_cast<GroupButton*>(child.get())) out.push_back(row);
    }
    return out;
  }
  // The mod rows' names and badges, in order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // The overview row has no mod-name element and drops out here, so the first name belongs to
    // the first mod.
    for (GroupButton* row : rows()) {
      if (Rml::Element* e = row->element()->QuerySelector("mod-name")) out.push_back(text_of(e));
    }
    return out;
  }
  std::vector<std::string> badges() const {
    std::vector<std::string> out;
    for (GroupButton* row : rows()) {
      if (Rml::Element* e = row->element()->QuerySelector("mod-state")) out.push_back(text_of(e));
    }
    return out;
  }
  // Selects the mod row at `index` (the overview row is not counted).
  void select(size_t index) {
    // With two mods there are three rows, so select(1) focuses rows()[2] and select(2) fails. A
    // failed assertion leaves only this method; the calling test goes on.
    ASSERT_LT(index + 1, rows().size());
    ASSERT_TRUE(rows()[index + 1]->focus());
    frame();
  }
  static std::vector<std::string> texts(Rml::Element* in, const std::string& selector) {
    std::vector<Rml::Element*> found;
    // A null element gives an empty list, so the result of a QuerySelector that found nothing can
    // be passed straight in.
    if (in != nullptr) in->QuerySelectorAll(found, selector);
    std::vector<std::string> out;
    for (Rml::Element* e : found) out.push_back(text_of(e));
    return out;
  }
  std::vector<std::string> detail_texts(const std::string& selector) const { return texts(detail().element(), selector); }
  std::string list_empty() const {
    const auto t = texts(list().element(), "list-empty");
    return t.empty() ? std::string() : t.front();
  }
  // Returns the first button with exactly this label, or null if the detail pane has none.
  ControlledButton* button(const std::string& label) const {
    for (const auto& child : detail().children()) {
      auto* b = dynamic_cast<ControlledButton*>(child.get());
      if (b != nullptr && b->label() == label) return b;
    }
    return nullptr;
  }
  std::vector<std::string> button_labels() const {
    std::vector<std::string> out;
    for (const auto& child : detail().children()) {
      if (auto* b = dynamic_cast<Button*>(child.get())) out.push_back(b->label());
    }
    return out;
  }
  // The plain text of every help note in the element, in order.
  static std::vector<std::string> notes(Rml::Element* in) { return texts(in, "note-text"); }
  std::string help_notes() const {
    const auto t = notes(detail().element()->QuerySelector("help-notes"));
    return t.empty() ? std::string() : t.front();
  }
  std::string read_order() const {
    // A file that doesn't exist reads as an empty string. Binary mode keeps the line ends as they
    // were written.
    std::ifstream in(mods_ / "load_order.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Enter on the focused element.
  void hold_enter() { key(SDLK_RETURN); }
  // Null when the top document is something other than a modal, even if a modal lies below it.
  Modal* top_modal() const { return dynamic_cast<Modal*>(top_interactive_document()); }
  std::string modal_part(const std::string& tag) const {
    Modal* modal = top_modal();
    if (modal == nullptr) return {};
    std::vector<Rml::Element*> found;
    modal->document()->GetElementsByTagName(found, tag);
    return found.empty() ? std::string() : text_of(found.front());
  }

  test_support::ScratchDir scratch_{"mods-window"};
  // Initialised from scratch_, which must therefore stay declared before it.
  const std::filesystem::path mods_ = scratch_ / "mods";
  // Not owned. Null until open() or the test sets it.
  ModsWindow* window_ = nullptr;
};

}  // namespace qstl::ui::test
