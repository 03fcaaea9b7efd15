// The saves window: card A's saves and the backups in a list column, the
// selected row's detail beside it, the empty detail, the modals every save
// action shares, and the rebuild after each change.
#include <fmt/format.h>

#include <system_error>

#include "qstl/runtime/restart.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/saves.h"
#include "qstl/ui/settings_window.h"
#include "ui/saves/saves_hooks.h"
#include "vesper/card/card_saves.h"

namespace qstl::ui {
namespace {

// Shows the card's saves and the backups beside the selected row's detail, and puts up the modals
// that save actions use. The selection is a string key, "save:" or "backup:" plus a name, so it
// can carry over a rebuild that makes new rows. A change goes through notify_saves_changed, which
// raises the shared counter saves_generation; SavesWindow::update compares it with the window's
// own generation_ and rebuilds on a mismatch. build_content then lists storage and backups afresh
// and gives each row a builder holding copies of its data.
std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A list column's header: the title and, for the saves, the import button.
class ListHeader : public Component {
 public:
  ListHeader(Rml::Element* parent, const std::string& title, bool with_import)
      : Component(append_element(parent, "header")) {
    append_element_with_text(element_, "section-heading", title);
    if (with_import) {
      add<IconButton>(IconButton::Props{"sim_card_download", "Import Save", [] { return saves_detail::dialog_open(); },
                                        [] { begin_import(); }});
    }
  }
  ~ListHeader() override;
};

ListHeader::~ListHeader() = default;

// The top document has to be read before the push, since the modal may be the top one afterwards.
// The document below is suspended only when it differs from the pushed one, and the modal gets its
// default focus only if it holds none yet.
void present_modal(std::unique_ptr<Modal> modal) {
  Document* below = top_interactive_document();
  Document* pushed = push_document(std::move(modal), true, false);
  if (below != nullptr && below != pushed) below->suspend();
  if (pushed != nullptr && !pushed->has_focus()) pushed->focus_default();
}

// Up and down move the focus among the detail pane's buttons, as they do
// among the rows of the list.
void step_detail_focus(Pane& detail, Rml::Event& event) {
  const NavCommand command = nav_command_of(event);
  if (command != NavCommand::up && command != NavCommand::down) return;
  const int from = detail.focused_index();
  // No button of the detail pane holds the focus, so the key is left for other handlers.
  if (from < 0) return;
  const int direction = command == NavCommand::down ? 1 : -1;
  const auto& children = detail.children();
  // Walks from the focused child in the pressed direction until one accepts the focus. From child
  // 2, down tries 3, then 4; a child whose focus() returns false is passed over. There is no wrap:
  // past either end the loop stops without a sound.
  for (int i = from + direction; i >= 0 && i < static_cast<int>(children.size()); i += direction) {
    if (children[static_cast<size_t>(i)]->focus()) {
      play_sound(9);
      // Stopped only after a move, so at the first or last button the event still travels on to
      // outer handlers.
      event.StopPropagation();
      return;
    }
  }
}

void append_save_header(Pane& pane, const std::string& heading, const std::string& small) {
  Rml::Element* header = append_element(pane.element(), "save-header");
  append_element_with_text(header, "heading", heading);
  append_element_with_text(header, "small", small);
}

}  // namespace

// ---- Messages

void show_message(const std::string& title, const std::string& message, bool warning) {
  Modal::Props props;
  props.title = title;
  props.message = message;
  if (warning) props.extra_class = "warning";
  props.actions.push_back({"OK", [](Modal& modal) { modal.cancel(); }, {}, {}});
  present_modal(std::make_unique<Modal>(std::move(props)));
}

void confirm(const std::string& title, const std::string& message, const std::string& action_label,
             std::function<void()> action) {
  Modal::Props props;
  props.title = title;
  props.message = message;
  props.extra_class = "warning";
  props.actions.push_back({"Cancel", [](Modal& modal) { modal.cancel(); }, {}, {}});
  props.actions.push_back({action_label,
                           [action = std::move(action)](Modal& modal) {
                             // Closing comes first, so a message the action puts up, such as a
                             // result from show_status, opens after this modal is closed and not
                             // on top of it.
                             modal.close_and_resume();
                             if (action) action();
                           },
                           {},
                           {}});
  present_modal(std::make_unique<Modal>(std::move(props)));
}

// The success text is used only when status.ok is set; a failure shows the status's own message,
// styled as a warning.
void show_status(const std::string& title, const std::string& success_text, const Status& status) {
  if (status.ok) {
    show_message(title, success_text, false);
  } else {
    show_message(title, status.message, true);
  }
}

// The counter goes up in both cases because the open window rebuilds on nothing else. With live
// set, the card is reloaded and the launcher told first, so a rebuild triggered by the counter
// comes after both.
void notify_saves_changed(bool live) {
  if (live) {
    vesper::card::reload(0);
    qstl::launcher::note_card_changed_in_game();
  }
  saves_generation.fetch_add(1);
}

bool saves_changed_in_game() { return qstl::launcher::card_changed_in_game(); }

void open_saves_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  // Creates missing parent folders too, so the file manager has something to show before the first
  // save. The error_code overload reports a failure without throwing; whether the message appears
  // depends on open_folder alone.
  std::filesystem::create_directories(folder, ec);
  if (!open_folder(utf8_of(folder))) {
    show_message("Open folder", "The folder couldn't be opened in the file manager.", true);
  }
}

// ---- The window

SavesWindow::SavesWindow() : Window(Props{false, {"res/rml/saves.rcss"}}) {
  if (window_element() != nullptr) window_element()->SetClass("saves", true);
  set_content_builder([this](Rml::Element* content) { build_content(content); });
}

SavesWindow::~SavesWindow() = default;

void SavesWindow::update() {
  if (generation_ != saves_generation.load()) {
    // Read before the rebuild, which replaces the element that held the focus. Afterwards the
    // focus is restored if the window had it, or given if the window is interactive and on top; a
    // window under a modal otherwise leaves the focus where it is.
    const bool had_focus = has_focus();
    rebuild_content();
    if (had_focus || (is_interactive() && top_interactive_document() == this)) focus_default();
  }
  // Runs after the rebuild, so the base class updates the new content in the same pass.
  Window::update();
}

// Ties a list row to the builder of its detail. If the row is the selected one, its show function
// is also handed back through pending, for build_content to run once all rows exist.
void SavesWindow::add_row(Pane& list, Pane& detail, const std::string& key, const std::string& label,
                          std::function<void(Pane&)> builder, std::function<void(Pane&)>& pending) {
  GroupButton* row = list.add_group_button(GroupButton::Props{label, [this, key] { return selected_key_ == key; }, {}});
  auto show = [this, key, builder = std::move(builder)](Pane& pane) {
    // The cue marks a change of selection, so showing the current row again rebuilds its detail
    // silently.
    if (selected_key_ != key) {
      selected_key_ = key;
      play_sound(10);
    }
    builder(pane);
  };
  // The copy has to be taken before the next line moves show away.
  if (key == selected_key_) pending = show;
  Pane::register_control(list, row, detail, std::move(show));
}

void SavesWindow::build_content(Rml::Element* content) {
  // Stored before the lists are read: a change counted while they are being read then leaves a
  // mismatch, and the next update rebuilds again.
  generation_ = saves_generation.load();
  Pane* list = add_pane(content, Pane::Type::list);
  list->element()->SetClass("list", true);
  Pane* detail = add_pane(content, Pane::Type::plain);
  detail->element()->SetClass("detail", true);
  detail->listen(nullptr, Rml::EventId::Keydown, [detail](Rml::Event& event) { step_detail_focus(*detail, event); });

  const Storage storage = current_storage();
  const SaveList saves = list_saves(storage);
  const std::vector<Backup> backups = scan_backups();

  list->add<ListHeader>("Saves", true);
  if (saves.ok && saves.saves.empty()) append_element_with_text(list->element(), "list-empty", "No save on the memory card.");
  if (!saves.ok) append_element_with_text(list->element(), "small", saves.message);

  // Keeps the selection while its row still exists, else falls back to the first save. If "save:a"
  // is gone and "b" is now first, the key becomes "save:b". With no saves the key becomes empty,
  // no row matches, and the empty detail shows even when backups are listed. The prefixes keep a
  // save and a backup of the same name apart.
  bool kept = false;
  for (const SaveFile& save : saves.saves) kept = kept || selected_key_ == "save:" + save.file_name;
  for (const Backup& backup : backups) kept = kept || selected_key_ == "backup:" + backup.name;
  if (!kept) selected_key_ = saves.saves.empty() ? std::string() : "save:" + saves.saves.front().file_name;

  std::function<void(Pane&)> pending;
  for (const SaveFile& save : saves.saves) {
    // The builder runs later, after this function's locals are gone, so it captures storage and
    // save by value.
    add_row(*list, *detail, "save:" + save.file_name, save_title(save),
            [storage, save](Pane& pane) { build_save_detail(pane, storage, save); }, pending);
  }
  list->add<ListHeader>("Backups", false);
  if (backups.empty()) append_element_with_text(list->element(), "list-empty", "No backups yet.");
  for (const Backup& backup : backups) {
    const std::string label = backup_label(backup) + (backup.automatic ? "  \u00b7  Auto" : "");
    add_row(*list, *detail, "backup:" + backup.name, label,
            [backup](Pane& pane) { build_backup_detail(pane, backup); }, pending);
  }
  if (pending) {
    // The pending detail is the selected row's own: showing it plays no cue.
    pending(*detail);
  } else {
    build_empty_detail(*detail, storage, !backups.empty());
  }
}

void build_empty_detail(Pane& pane, const Storage& storage, bool has_backups) {
  append_save_header(pane, "No save yet", fmt::format("{} \u00b7 Card A", storage_kind_name(storage)));
  Rml::Element* overview = append_element(pane.element(), "save-overview");
  append_element_with_text(overview, "heading", "Nothing on the memory card");
  append_element_with_text(overview, "small",
                           has_backups ? "Start a new game, import a save, or restore one of your backups."
                                       : "Start a new game, or import a save from Dolphin or another copy.");
  add_section_heading(pane, "Transfer");
  append_element_with_text(pane.element(), "small",
                           "Import a .vti file, or the Tufflet 2 save from a Dolphin .raw memory card.");
  pane.add_controlled_button(ControlledButton::Props{"Import Save...", {}, [] { return saves_detail::dialog_open(); }})
      ->on_pressed([] { begin_import(); });
  const std::filesystem::path folder = storage_folder(storage);
  pane.add_controlled_button(ControlledButton::Props{"Open Save Folder", {}, {}})->on_pressed([folder] {
    open_saves_folder(folder);
  });
  append_element_with_text(pane.element(), "file-path", utf8_of(storage.path));
}

// An empty string means the window may open; otherwise the text is the reason to show.
std::string saves_unavailable_reason() {
  if (!chosen_disc_usable()) return "Choose a Tufflet 2 disc image first.";
  return {};
}

bool open_saves_window() {
  if (!saves_unavailable_reason().empty()) return false;
  Document* below = top_interactive_document();
  auto window = std::make_unique<SavesWindow>();
  Document* pushed = push_document(std::move(window), true, false);
  if (below != nullptr && below != pushed) below->suspend();
  if (pushed != nullptr && !pushed->has_focus()) pushed->focus_default();
  return true;
}

}  // namespace qstl::ui
