// The mods window: the list column (the overview row, the header with the
// folder button and one row per mod in load order), the overview page, and
// the rebuild when a scan brings a different result.
#include <SDL3/SDL_misc.h>

#include <fmt/format.h>

#include <memory>

#include "qstl/mods/control.h"
#include "qstl/mods/options.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/mods_window.h"
#include "qstl/ui/settings_window.h"
#include "ui/mods/mods_parts.h"

namespace qstl::ui {
namespace {

// The header of the list column: its title and the folder button.
class ListHeader : public Component {
 public:
  // The disabled state is a function, so the button follows it without the header being rebuilt.
  ListHeader(Rml::Element* parent, const std::string& title, std::function<bool()> disabled)
      : Component(append_element(parent, "header")) {
    append_element_with_text(element_, "section-heading", title);
    add<IconButton>(IconButton::Props{"folder_open", "Open Mods Folder", std::move(disabled), [] { open_mods_folder(); }});
  }
  ~ListHeader() override;
};

ListHeader::~ListHeader() = default;

// Lets result() return a reference before the first scan has finished, so callers need no null
// check.
const ModsScanResult& empty_result() {
  static const ModsScanResult* empty = new ModsScanResult();  // lives for the whole run
  return *empty;
}

}  // namespace

// ---- Small components

namespace mods_ui {

LiveText::LiveText(Rml::Element* parent, const std::string& tag, std::function<std::string()> producer)
    : Component(append_element(parent, tag)), producer_(std::move(producer)) {
  // Fills the element during construction. The call is qualified because a virtual call made here
  // would not reach a derived class anyway.
  LiveText::refresh();
}
LiveText::~LiveText() = default;

// A missing producer counts as empty text. Comparing with the last text keeps the document from
// being laid out again at each frame for nothing.
void LiveText::refresh() {
  const std::string text = producer_ ? producer_() : std::string();
  if (text != last_) {
    last_ = text;
    set_text(element_, text);
  }
  Component::refresh();
}

LiveRml::LiveRml(Rml::Element* parent, const std::string& tag, std::function<std::string()> producer)
    : Component(append_element(parent, tag)), producer_(std::move(producer)) {
  LiveRml::refresh();
}
LiveRml::~LiveRml() = default;

void LiveRml::refresh() {
  const std::string rml = producer_ ? producer_() : std::string();
  // The last markup starts as a value no producer is expected to return, so the first refresh also
  // acts on an empty string and hides the element.
  if (rml != last_) {
    last_ = rml;
    element_->SetInnerRML(rml);
    set_displayed(element_, !rml.empty());
  }
  Component::refresh();
}

ClampedHeading::ClampedHeading(Rml::Element* parent, const std::string& text, int lines)
    : Component(append_element(parent, "heading")) {
  add<ClampedText>(text, lines);
}
ClampedHeading::~ClampedHeading() = default;

Prompts::Prompts(Rml::Element* parent, const std::string& extra_class)
    : Component(append_element(parent, "button-prompts")) {
  element_->SetClass(extra_class, true);
  // Returns just the glyph element, as that is the part refresh() rewrites; the label stays fixed.
  auto prompt = [this](const char* glyph, const char* label) {
    Rml::Element* p = append_element(element_, "prompt");
    Rml::Element* g = append_element_with_text(p, "glyph", glyph);
    append_element_with_text(p, "label", label);
    return g;
  };
  select_glyph_ = prompt("Enter", "Select");
  back_glyph_ = prompt("Esc", "Back");
}
Prompts::~Prompts() = default;

void Prompts::refresh() {
  element_->SetClass("hidden", input::using_mouse());
  const int kind = input::using_gamepad() ? 1 : 0;
  // The kind starts at -1, which matches neither device, so the first refresh also sets the "key"
  // class that the constructor leaves out.
  if (kind != kind_) {
    kind_ = kind;
    set_text(select_glyph_, kind == 1 ? "A" : "Enter");
    set_text(back_glyph_, kind == 1 ? "B" : "Esc");
    select_glyph_->SetClass("key", kind == 0);
    back_glyph_->SetClass("key", kind == 0);
  }
  Component::refresh();
}

}  // namespace mods_ui

std::string mods_help_note(const char* class_name, const char* icon, const std::string& rml) {
  return fmt::format("<help-note class=\"{}\"><note-icon>{}</note-icon><note-text>{}</note-text></help-note>",
                     class_name, icon, rml);
}

const char* note_icon(const std::string& class_name) {
  if (class_name == "info") return "\xee\xa2\x8e";            // U+E88E
  if (class_name == "lock") return "\xee\xa2\x97";            // U+E897
  if (class_name == "restart" || class_name == "restart pending") return "\xef\x81\x93";  // U+F053
  if (class_name == "error") return "\xee\x80\x80";           // U+E000
  return "\xee\x80\x82";                                      // U+E002, warning
}

bool focus_readable(Component* component) {
  if (component == nullptr) return false;
  if (component->focus()) return true;
  Rml::Element* element = component->element();
  Rml::Context* ctx = element != nullptr ? element->GetContext() : nullptr;
  // Reached when the component refuses the focus, as a disabled button may. The element is then
  // focused directly, provided it is visible and belongs to a context.
  return ctx != nullptr && element->IsVisible() && ctx->set_focus(element, true);
}

std::string utf8_path(const std::filesystem::path& path) {
  // The generic form uses forward slashes on each platform. The bytes are then copied one by one
  // because char8_t strings do not convert to std::string.
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

// The mods source's message: a warning icon beside the title and one "OK".
void mods_message(const std::string& title, const std::string& text) {
  Modal::Props props;
  props.title = title;
  props.message = text;
  props.icon = "warning";
  props.actions.push_back({"OK", [](Modal& modal) { modal.cancel(); }, {}, {}});
  // Read before the push, since afterwards the message itself could be the topmost document and
  // would be the one suspended.
  Document* below = top_interactive_document();
  Document* pushed = push_document(std::make_unique<Modal>(std::move(props)), true, false);
  if (below != nullptr && below != pushed) below->suspend();
  if (pushed != nullptr && !pushed->has_focus()) pushed->focus_default();
}

void open_in_file_manager(const std::filesystem::path& folder) {
  if (!open_folder(utf8_path(folder))) mods_message("Open folder", "The folder couldn't be opened in the file manager.");
}

// ---- Texts

const char* state_badge(const qstl::mods::ModEntry& entry) {
  // Tested in the same order as status_text(), so the badge in the list and the page agree on
  // which state comes first.
  if (!entry.present) return "Missing";
  if (!entry.loadable) return "Problem";
  if (!entry.listed) return "New";
  if (entry.enabled) return "On";
  return "Off";
}

// Shortens to a number of characters, not bytes. The cut falls where the first character too many
// begins, so no UTF-8 sequence is split. "Crystal Cave" with 8 is cut after the space, which is
// then trimmed, giving "Crystal" and the ellipsis. A text of exactly that length comes back
// unchanged.
std::string ellipsize(std::string_view text, size_t count) {
  size_t chars = 0;
  size_t cut = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80 && byte <= 0xBF) continue;
    if (chars == count) {
      cut = i;
      break;
    }
    ++chars;
  }
  if (cut == text.size()) return std::string(text);
  std::string out(text.substr(0, cut));
  while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out + "\u2026";
}

std::string display_name(const qstl::mods::ModEntry& entry) { return entry.name.empty() ? entry.id : entry.name; }

// ---- The window

ModsWindow::ModsWindow(bool in_game) : Window(Props{false, {"res/rml/mods.rcss"}}), in_game_(in_game) {
  window_element()->SetClass("mods", true);
  set_title("Mods");
  // Starting a scan also collects one that has finished, so the next line may already have a
  // result to show. With none, result_ is null and the pages say that the folder is being read.
  start_scan(false);
  result_ = latest_scan();
  set_content_builder([this](Rml::Element* content) { build_content(content); });
  prompts_ = std::make_unique<mods_ui::Prompts>(window_element(), "mods-prompts");
  prompts_->refresh();
}

ModsWindow::~ModsWindow() = default;

ModsWindow* open_mods_window(bool in_game) {
  // Taken before the push, so that it names the document the window opens over.
  Document* below = top_interactive_document();
  Document* pushed = push_document(std::make_unique<ModsWindow>(in_game), true, false);
  if (below != nullptr && below != pushed) below->suspend();
  return static_cast<ModsWindow*>(pushed);
}

const ModsScanResult& ModsWindow::result() const { return result_ ? *result_ : empty_result(); }

// Being in a game comes first, as it rules out changes whatever the scan or the options say. An
// empty string means the order can be changed.
std::string ModsWindow::lock_reason() const {
  if (in_game_) return "Return to the start menu to change mods.";
  if (result().scan.mods_off) return "Mods are off for this run (--no-mods).";
  return qstl::mods::lock_reason();
}

std::string ModsWindow::hash_text(size_t length) const {
  // In a game with mods loaded, the hash of what is running is shown, which a change in the folder
  // does not alter. That is why this case does not hide the hash during a scan, while the one
  // below does.
  if (in_game_ && loaded_mods().loaded) {
    return (result_ && result_->has_running_digest) ? qstl::mods::digest_hex(result_->running_digest, length)
                                                    : std::string("\u2026");
  }
  return (result_ && !scan_running()) ? qstl::mods::digest_hex(result_->content_digest, length) : std::string("\u2026");
}

void ModsWindow::update() {
  poll_scan(false);
  ModsScanPtr latest = latest_scan();
  // A different pointer means a new scan has come in, not that anything changed; same_scan()
  // decides that. The new result is kept in both cases, so that the hash is read from it.
  if (latest && latest != result_ && !scan_running()) {
    const bool changed = !result_ || !same_scan(*result_, *latest);
    result_ = std::move(latest);
    // An order action forces the rebuild even when the results are equal, because the focus has to
    // be put back and the action cleared.
    rebuild_needed_ = rebuild_needed_ || changed || last_order_action_ != OrderAction::none;
  }
  if (rebuild_needed_) {
    rebuild_needed_ = false;
    // The old pointer belongs to components that the rebuild is about to destroy. build_mod() sets
    // it again while the new page is built.
    focus_after_rebuild_ = nullptr;
    const OrderAction action = last_order_action_;
    rebuild_content();
    if (focus_after_rebuild_ != nullptr && action != OrderAction::none) {
      // The button may have just become disabled, as Move Up does once the mod reaches the top,
      // and would then refuse a plain focus().
      focus_readable(focus_after_rebuild_);
    } else {
      focus_default();
    }
    // Cleared after the rebuild and not before, since build_mod() reads it to choose the button.
    last_order_action_ = OrderAction::none;
    focus_after_rebuild_ = nullptr;
  }
  if (prompts_) prompts_->refresh();
  Window::update();
}

void ModsWindow::build_content(Rml::Element* content) {
  list_ = add_pane(content, Pane::Type::list);
  list_->element()->SetClass("list", true);
  detail_ = add_pane(content, Pane::Type::plain);
  detail_->element()->SetClass("detail", true);
  // Lets disabled buttons in the page be reached, so that the note explaining why they cannot act
  // can appear.
  detail_->focus_disabled = true;
  // Up and down move among the page's controls as they do among the rows.
  detail_->listen(nullptr, Rml::EventId::Keydown, [this](Rml::Event& event) {
    const NavCommand command = nav_command_of(event);
    if (command != NavCommand::up && command != NavCommand::down) return;
    const int from = detail_->focused_index();
    // With no child of the page focused, the key is left to the other handlers.
    if (from < 0) return;
    const int step = command == NavCommand::down ? 1 : -1;
    const auto& children = detail_->children();
    // Children that are not buttons, such as headings and notes, are passed over. The search does
    // not wrap: at either end the event goes on unhandled.
    for (int i = from + step; i >= 0 && i < static_cast<int>(children.size()); i += step) {
      Component* child = children[static_cast<size_t>(i)].get();
      if (dynamic_cast<Button*>(child) == nullptr) continue;
      if (focus_readable(child)) {
        play_sound(9);
        event.StopPropagation();
        return;
      }
    }
  });

  const auto& mods = result().scan.mods;
  // The selection is kept by mod id, so it follows a mod that has moved in the order. If the mod
  // is gone from the scan, the overview takes its place.
  if (selection_ != "overview") {
    bool found = false;
    for (const auto& m : mods) found = found || selection_ == "mod:" + m.id;
    if (!found) selection_ = "overview";
  }
  add_row("overview", "Overview", "", [this](Pane& pane) { build_overview(pane); });
  list_->add<ListHeader>("Mods", [this] { return result().scan.mods_off != 0; });
  if (mods.empty()) {
    // Tells apart no result yet, mods turned off for the run, and a finished scan that found none.
    const char* text = !result_ ? "Reading the mods folder\u2026"
                       : result().scan.mods_off ? "Mods are off for this run."
                                                : "No mods yet.";
    append_element_with_text(list_->element(), "list-empty", text);
  }
  for (size_t i = 0; i < mods.size(); ++i) {
    add_row("mod:" + mods[i].id, ellipsize(display_name(mods[i]), 34), state_badge(mods[i]),
            [this, i](Pane& pane) { build_mod(pane, i); });
  }
  // Adding the rows just registers their pages, so the selected page is built here to fill the
  // detail pane at once.
  if (selection_ == "overview") {
    build_overview(*detail_);
  } else {
    for (size_t i = 0; i < mods.size(); ++i) {
      if (selection_ == "mod:" + mods[i].id) build_mod(*detail_, i);
    }
  }
}

void ModsWindow::add_row(const std::string& key, const std::string& label, const std::string& badge,
                         std::function<void(Pane&)> page) {
  const bool mod_row = key != "overview";
  GroupButton::Props props;
  // A mod row starts without a label because its "key" element is emptied below and given two
  // parts, the name and the state badge.
  props.label = mod_row ? std::string() : label;
  props.selected = [this, key] { return selection_ == key; };
  GroupButton* row = list_->add_group_button(std::move(props));
  if (mod_row) {
    row->element()->SetClass("mod-entry", true);
    Rml::Element* first = row->element()->GetFirstChild();
    if (first != nullptr && first->GetTagName() == "key") {
      remove_children(first);
      append_element_with_text(first, "mod-name", label);
      append_element_with_text(first, "mod-state", badge);
    }
  }
  Pane::register_control(*list_, row, *detail_, [this, key, page = std::move(page)](Pane& pane) {
    // A page built again for the row already selected makes no sound and keeps its scroll
    // position; a new selection starts at the top.
    if (selection_ != key) {
      selection_ = key;
      play_sound(10);
      page(pane);
      pane.element()->SetScrollTop(0);
    } else {
      page(pane);
    }
  });
}

void ModsWindow::build_overview(Pane& pane) {
  const std::string notes = mods_notes_rml(in_game_, result(), "");
  if (!notes.empty()) add_rml_div(pane, notes)->SetClass("mods-notes", true);
  Rml::Element* header = append_element(pane.element(), "mod-header");
  append_element_with_text(header, "heading", "Mods");

  // In a game the count comes from what was loaded, elsewhere from the scan, so that it matches
  // the hash shown beside it.
  const LoadedMods loaded = loaded_mods();
  const bool running = in_game_ && loaded.loaded;
  const int32_t count = running ? loaded.count : result().scan.on_count;
  // The count is fixed when the page is built, while the hash is asked for at each refresh and so
  // appears once the scan is done. With 3 mods on, the line starts "3 on"; with none it says
  // "Stock content".
  auto* line = pane.add<mods_ui::LiveText>("small", [this, running, count] {
    if (!result_ && !running) return std::string("Reading the mods folder\u2026");
    if (count <= 0) return fmt::format("Stock content {} {}", "\u00b7", hash_text(8));
    return fmt::format("{} on {} content {}", count, "\u00b7", hash_text(8));
  });
  // The pane still owns the line and refreshes it; just the element moves into the header.
  header->AppendChild(pane.element()->RemoveChild(line->element()));

  Rml::Element* body = append_element_with_text(
      pane.element(), "p",
      "Mods change the game's data files: arenas, caves, tuning and more. They load when the game starts.");
  body->SetClass("mods-body", true);
  add_section_heading(pane, "Content hash");
  auto* hash = pane.add<mods_ui::LiveText>("file-path", [this] { return hash_text(64); });
  hash->element()->SetClass("mods-hash", true);
  append_element_with_text(pane.element(), "small",
                           running ? "The content hash this game was started with: everyone in an online game needs "
                                     "the same one. It covers this build of Quistal and the mods that loaded, in "
                                     "their order."
                                   : "Everyone in an online game needs the same content hash. It covers this build "
                                     "of Quistal and the mods that are on, in their order.");
  add_section_heading(pane, "Mods folder");
  if (result().scan.mods_off) {
    append_element_with_text(pane.element(), "small", "Mods are off for this run (--no-mods).");
  } else {
    // Before the first result the configured folder is shown instead of the scanned one.
    const std::string folder = result_ ? utf8_path(result_->scan.folder) : std::string(qstl::mods::folder());
    append_element_with_text(pane.element(), "file-path", folder);
    pane.add_button("Open Mods Folder")->on_pressed([] { open_mods_folder(); });
  }
  std::string issues;
  for (const qstl::mods::Issue& issue : result().scan.issues) issues += issue_rml(issue);
  if (!issues.empty()) add_rml_div(pane, issues)->SetClass("mods-issues", true);
}

}  // namespace qstl::ui
