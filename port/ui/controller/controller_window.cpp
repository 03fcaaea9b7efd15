// The controller window: a tab per port with its page list, page pane and
// info pane (the pad diagram and the texts of the focused entry), the
// device page, the keyboard switch, restoring defaults, notices, the rumble
// test, saving the binding files and the per-frame follow-up of controller
// changes.
#include "qstl/ui/controller_window.h"

#include <SDL3/SDL_gamepad.h>

#include <algorithm>
#include <sstream>

#include <fmt/format.h>

#include "qstl/ui/controls.h"
#include "qstl/ui/elements.h"
#include "ui/controller/controller_host.h"
#include "ui/controller/controller_inputs.h"
#include "vesper/input.h"
#include "vesper/input/bindings.h"
#include "vesper/input/controllers.h"

namespace qstl::ui {
namespace {

constexpr double kNoticeSeconds = 4.0;
// Each schedule_save call moves the deadline, so a run of quick changes ends in one write: changes
// at 10.0 and 10.4 seconds are saved together at 11.0.
constexpr double kSaveDelay = 0.6;
// The help text of the rumble test promises "a second", so the two have to change together.
constexpr double kRumbleSeconds = 1.0;

// Every deadline in this window is measured on this clock, in seconds. For pending_save_ and
// notice_deadline_, 0 means that nothing is waiting.
double now_seconds() { return static_cast<double>(now_ns()) / 1e9; }

// The part attributes are the words that Info::parts lists, so a renamed part needs the same
// change in the page texts. The pad-part elements must stay direct children of the diagram, since
// refresh_info looks no deeper, and build_info_pane finds the other elements by their ids.
constexpr const char* kPadDiagram =
    "<pad-diagram id=\"pad-diagram\">"
    "<pad-part class=\"part-z\" part=\"z\">Z</pad-part>"
    "<pad-part class=\"part-l shoulder\" part=\"l\">L</pad-part>"
    "<pad-part class=\"part-r shoulder\" part=\"r\">R</pad-part>"
    "<img class=\"pad-shell\" src=\"res/img/pad.png\"/>"
    "<pad-part class=\"part-stick\" part=\"stick\"><pad-knob/></pad-part>"
    "<pad-part class=\"part-start\" part=\"start\"></pad-part>"
    "<pad-part class=\"part-y\" part=\"y\">Y</pad-part>"
    "<pad-part class=\"part-x\" part=\"x\">X</pad-part>"
    "<pad-part class=\"part-b\" part=\"b\">B</pad-part>"
    "<pad-part class=\"part-a\" part=\"a\">A</pad-part>"
    "<pad-part class=\"part-dpad dpad-center\" part=\"dpad-center\"></pad-part>"
    "<pad-part class=\"part-dpad dpad-up\" part=\"dpad-up\"></pad-part>"
    "<pad-part class=\"part-dpad dpad-down\" part=\"dpad-down\"></pad-part>"
    "<pad-part class=\"part-dpad dpad-left\" part=\"dpad-left\"></pad-part>"
    "<pad-part class=\"part-dpad dpad-right\" part=\"dpad-right\"></pad-part>"
    "<pad-part class=\"part-cstick\" part=\"cstick\"><pad-knob/></pad-part>"
    "</pad-diagram>"
    "<info-title id=\"info-title\"></info-title>"
    "<info-text id=\"info-text\"></info-text>"
    "<info-note id=\"info-note\"></info-note>"
    "<info-notice id=\"info-notice\"></info-notice>";

// The range is tested before the cast, because a negative port would turn into a huge unsigned
// index.
bool keyboard_plays(int port) {
  return port >= 0 && port < vesper::input::kPortCount &&
         vesper::input::keyboard_table(static_cast<uint32_t>(port)).enabled != 0;
}

// Index 0 is a real controller; only a negative index means the port has none.
bool has_controller(int port) { return vesper::input::controller_index_for_port(port) >= 0; }

std::string port_controller_name(int port) {
  const auto name = vesper::input::controller_name_for_port(port);
  return (name && !name->empty()) ? *name : std::string("None");
}

// Falls back to a number counted from 1, so an unnamed controller at index 0 is listed as
// "Controller 1".
std::string controller_label(uint32_t index) {
  const auto name = vesper::input::controller_name_by_index(index);
  return (name && !name->empty()) ? *name : fmt::format("Controller {}", index + 1);
}

// The port that owns the controller at an index, -1 when none does.
int owner_of(uint32_t index) {
  // Ports are tried from the lowest up, and the first match is returned.
  for (int p = 0; p < vesper::input::kPortCount; ++p) {
    if (vesper::input::controller_index_for_port(p) == static_cast<int32_t>(index)) return p;
  }
  return -1;
}

// Compares whole words, not substrings: "stick" is not found in "cstick", and "a" is not found in
// "dpad-up". An empty word never matches, because the stream yields no empty words.
bool words_contain(const std::string& words, const std::string& word) {
  std::istringstream in(words);
  std::string w;
  while (in >> w) {
    if (w == word) return true;
  }
  return false;
}

// Builds markup, not plain text, so callers insert the result without escaping it. The result is
// empty when there is nothing to report.
std::string device_tags(uint32_t index, int port) {
  std::string tags;
  SDL_Gamepad* pad = vesper::input::get_gamepad_by_index(index);
  if (pad != nullptr) {
    int percent = -1;
    const SDL_PowerState state = SDL_GetGamepadPowerInfo(pad, &percent);
    // A battery tag needs both a state that implies a battery and a known charge. percent starts
    // at -1, so a level that isn't reported leaves the tag out instead of showing 0%.
    if ((state == SDL_POWERSTATE_ON_BATTERY || state == SDL_POWERSTATE_CHARGING ||
         state == SDL_POWERSTATE_CHARGED) &&
        percent >= 0) {
      tags += fmt::format("<device-tag><icon>&#x{};</icon>{}%</device-tag>", battery_icon(state, percent), percent);
    }
    if (vesper::input::is_adapter_instance(SDL_GetGamepadID(pad)) != 0) tags += "<device-tag>Vantor adapter</device-tag>";
  }
  const int owner = owner_of(index);
  // The tag appears only when another port holds the controller; owner 1 is shown as "Player 2".
  if (owner >= 0 && owner != port) tags += fmt::format("<device-tag class=\"owner\">Player {}</device-tag>", owner + 1);
  return tags;
}

}  // namespace

// ---- Construction and opening

ControllerConfigWindow::ControllerConfigWindow(int port)
    : Window(Props{true, {"res/rml/controller.rcss"}}) {
  vesper::input::ensure_keyboard_port(0, false);
  window_element()->SetClass("controller-config", true);
  set_title("Controllers");
  Rml::Element* root = document();
  // While a binding is being captured, or its key is still awaited to be released, key presses are
  // stopped here so that they don't also operate the window.
  listen(root, Rml::EventId::Keydown, [this](Rml::Event& event) {
    if (capturing_ || await_release_) event.StopPropagation();
  }, true);
  // A click during a capture only ends the capture; it is stopped so that it doesn't count as a
  // press as well.
  listen(root, Rml::EventId::Click, [this](Rml::Event& event) {
    if (!capturing_) return;
    cancel_capture();
    event.StopPropagation();
  }, true);
  listen(root, Rml::EventId::Mouseover, [this](Rml::Event& event) {
    if (capturing_) event.StopPropagation();
  }, true);
  for (int i = 0; i < vesper::input::kPortCount; ++i) {
    // Runs when a tab's page is built. Both comparisons need the previous port, so they come
    // before build_port_tab, which overwrites port_. Rebuilding the same port keeps its open page,
    // while moving to another port starts again at the controller page.
    add_tab(fmt::format("Player {}", i + 1), [this, i](Rml::Element* page) {
      if (capturing_ && capture_port_ != i) cancel_capture();
      if (i != port_) page_ = Page::controller;
      build_port_tab(page, i);
    });
  }
  // Port 0 and numbers out of range leave the window on the tab it opens with.
  if (port >= 1 && port <= 3) show_port(port);
}

// A change may still be waiting for its save delay when the window goes away, and no later
// update() would write it.
ControllerConfigWindow::~ControllerConfigWindow() {
  stop_rumble_test();
  if (pending_save_ > 0) controller_host::save_bindings();
}

void ControllerConfigWindow::show_port(int port) {
  if (port < 0 || port >= vesper::input::kPortCount) return;
  // If the tab can't be selected now, the port is remembered and show() tries again.
  if (selected_tab() != port && !select_tab(port)) wanted_port_ = port;
}

void ControllerConfigWindow::show() {
  Window::show();
  // The request is copied and cleared before it is used, so it applies to one showing and can't
  // pull a later one back to an old tab.
  const int wanted = wanted_port_;
  wanted_port_ = -1;
  if (wanted >= 0 && wanted != selected_tab()) select_tab(wanted);
}

ControllerConfigWindow* open_controller_config(int port) {
  return pop_to_or_push<ControllerConfigWindow>(
      [port] { return std::make_unique<ControllerConfigWindow>(port); },
      [port](ControllerConfigWindow& window) { window.show_port(port); });
}

// ---- A port's tab

ControllerConfigWindow::Signature ControllerConfigWindow::take_signature() const {
  // Holds what the layout of a tab depends on: the number of controllers, which port has which,
  // and whether the keyboard plays for port_. update() compares it each frame, so moving a
  // controller between ports triggers a rebuild even though the count stays the same.
  Signature s;
  s.count = vesper::input::controller_count();
  for (int p = 0; p < vesper::input::kPortCount; ++p) s.ports[p] = vesper::input::controller_index_for_port(p);
  s.keyboard = keyboard_plays(port_);
  return s;
}

void ControllerConfigWindow::add_entry(Component* component, Page page, Info info) {
  entries_.push_back({component, page});
  // The callback can run many times, so it keeps its own copy of info and passes on a fresh copy
  // each time. A notice is hidden when the entry leads to another page than the one it was shown
  // on; returning to that same page leaves it up, which lets the notice about restored defaults
  // outlast the refocus after the dialog.
  Pane::register_control(*page_list_, component, *page_pane_, [this, page, info](Pane& pane) {
    if (page != notice_page_) hide_notice();
    page_ = page;
    set_info(info);
    render_page(pane, port_, page);
  });
}

void ControllerConfigWindow::build_port_tab(Rml::Element* element, int port) {
  stop_rumble_test();
  // port_ has to be set before the signature is taken, since the signature reads the keyboard
  // state of port_. With the old port there, the next update() could see a difference and rebuild
  // for nothing.
  port_ = port;
  signature_ = take_signature();
  // Both lists hold plain pointers to components of the previous build, so they are emptied before
  // the new ones are added.
  entries_.clear();
  items_.clear();
  page_list_ = add_pane(element, Pane::Type::list);
  page_list_->element()->SetClass("pages", true);
  page_pane_ = add_pane(element, Pane::Type::plain);
  page_pane_->element()->SetClass("page", true);
  // Up and down move among the page's rows and options as they do in the
  // page list (a plain pane has no such steps of its own).
  page_pane_->listen(nullptr, Rml::EventId::Keydown, [this](Rml::Event& event) {
    if (capturing_ || await_release_) return;
    const NavCommand command = nav_command_of(event);
    if (command != NavCommand::up && command != NavCommand::down) return;
    int from = -1;
    Rml::Context* ctx = document()->GetContext();
    const Rml::Element* focused = ctx != nullptr ? ctx->GetFocusElement() : nullptr;
    for (size_t i = 0; focused != nullptr && i < items_.size(); ++i) {
      if (items_[i]->contains(focused)) from = static_cast<int>(i);
    }
    // Focus outside the page's items leaves the event for other handlers.
    if (from < 0) return;
    const int step = command == NavCommand::down ? 1 : -1;
    // Items that refuse focus are skipped: moving down from item 1 lands on item 3 if item 2 can't
    // take it. When nothing is left in that direction, the event isn't stopped and travels on.
    for (int i = from + step; i >= 0 && i < static_cast<int>(items_.size()); i += step) {
      if (items_[static_cast<size_t>(i)]->focus()) {
        play_sound(9);
        event.StopPropagation();
        return;
      }
    }
  });
  build_info_pane(element);

  const int player = port + 1;
  if (port >= 2) {
    Rml::Element* note = append_element_with_text(page_list_->element(), "div", "Tufflet 2 uses two controllers.");
    note->SetClass("port-note", true);
  }
  const bool pad = has_controller(port);
  const bool keys = keyboard_plays(port);

  ControlledSelectButton::Props device;
  device.label = "Controller";
  device.value_text = [this] { return port_controller_name(port_); };
  add_entry(page_list_->add_select(std::move(device)), Page::controller,
            {"Controller", fmt::format("Pick the controller Player {} uses. A controller belongs to one player at a time.",
                                       player), "", "", ""});

  BoolButton::Props keyboard;
  keyboard.label = "Keyboard";
  keyboard.get = [this] { return keyboard_plays(port_); };
  keyboard.set = [this](bool on) { set_keyboard(port_, on); };
  add_entry(page_list_->add_bool(std::move(keyboard)), Page::keyboard,
            {"Keyboard", fmt::format("Let the keyboard play for Player {}. It works alongside a controller.", player), "",
             "", ""});

  auto group_entry = [this](const char* label, Page page, Info info) {
    GroupButton::Props props;
    props.label = label;
    props.selected = [this, page] { return page_ == page; };
    add_entry(page_list_->add_group_button(std::move(props)), page, std::move(info));
  };
  const char* buttons_parts = "a b x y z start l r dpad-up dpad-down dpad-left dpad-right";
  // These entries exist only while the port has a controller, and Keys only while the keyboard
  // plays. Both conditions are part of the signature, so the list follows when they change.
  if (pad) {
    add_section_heading(*page_list_, "Controller");
    group_entry("Buttons", Page::buttons,
                {"Buttons", "Choose the controller button for each Vantor button.", buttons_parts, "", ""});
    group_entry("Sticks", Page::sticks,
                {"Sticks", "Choose what moves your captain and what steers your Tufflet.", "stick cstick", "", ""});
    group_entry("Triggers", Page::triggers,
                {"Triggers", "The analog L and R triggers, and how far they go before they click.", "l r", "", ""});
    group_entry("Dead Zones", Page::dead_zones,
                {"Dead Zones", "Ignore small stick movements, so a worn stick doesn't drift.", "stick cstick", "", ""});
    group_entry("Rumble", Page::rumble, {"Rumble", "How strongly this controller vibrates, with a test.", "", "", ""});
  }
  if (keys) {
    add_section_heading(*page_list_, "Keyboard");
    group_entry("Keys", Page::keys,
                {"Keys", "Choose the key for each Vantor button and stick direction.", buttons_parts, "", ""});
  }
  ControlledButton::Props restore_props;
  restore_props.label = "Restore Defaults";
  ControlledButton* restore = page_list_->add_controlled_button(std::move(restore_props));
  restore->element()->SetClass("restore-defaults", true);
  restore->on_pressed([this] { confirm_restore(port_); });
  // This entry must stay the last one added: after the restore dialog closes, update() puts the
  // focus on entries_.back().
  add_entry(restore, Page::restore_defaults,
            {"Restore Defaults",
             fmt::format("Put every binding of Player {} back the way it came, for the controller and the keyboard.",
                         player),
             "", "", ""});

  // The range test relies on Page declaring the controller pages in one run from buttons to
  // rumble. If the controller is unplugged while one of them is open, its entry is gone from the
  // list, so the window falls back to the controller page. Keys does the same when the keyboard is
  // off.
  const bool needs_pad = page_ >= Page::buttons && page_ <= Page::rumble;
  if ((needs_pad && !pad) || (page_ == Page::keys && !keys)) page_ = Page::controller;

  std::string status;
  if (pad && keys) {
    status = fmt::format("Playing with {} and the keyboard.", port_controller_name(port));
  } else if (pad) {
    status = fmt::format("Playing with {}.", port_controller_name(port));
  } else if (keys) {
    status = "Playing with the keyboard.";
  } else {
    status = "No controller or keyboard. Pick one on the left.";
  }
  set_info({fmt::format("Player {}", player), status, "", "", ""});
  render_page(*page_pane_, port, page_);
}

void ControllerConfigWindow::build_info_pane(Rml::Element* element) {
  info_pane_ = add_pane(element, Pane::Type::plain);
  info_pane_->element()->SetClass("info", true);
  // The markup has to be in place before the lookups below. They are repeated for each build
  // because the elements belong to the new pane.
  info_pane_->element()->SetInnerRML(kPadDiagram);
  Rml::Element* pane = info_pane_->element();
  pad_diagram_ = pane->GetElementById("pad-diagram");
  info_title_ = pane->GetElementById("info-title");
  info_text_ = pane->GetElementById("info-text");
  info_note_ = pane->GetElementById("info-note");
  info_notice_ = pane->GetElementById("info-notice");
  // A notice survives a rebuild of its own port until its time is up. On another port it is
  // dropped for good, since the deadline is cleared.
  if (notice_deadline_ > 0 && notice_port_ == port_) {
    set_text(info_notice_, notice_);
    info_notice_->SetClass("shown", true);
  } else {
    notice_deadline_ = 0;
  }
  refresh_info();
}

void ControllerConfigWindow::add_page_note(Pane& pane, const std::string& text, const char* extra_class) {
  Rml::Element* note = pane.add_div(text);
  note->SetClass("page-note", true);
  if (extra_class != nullptr) note->SetClass(extra_class, true);
}

void ControllerConfigWindow::render_page(Pane& pane, int port, Page page) {
  // Clearing the pane and items_ belongs together, because items_ points at the components that
  // were in the pane.
  pane.clear();
  items_.clear();
  const int player = port + 1;
  switch (page) {
    case Page::controller: render_device_page(pane, port); break;
    case Page::keyboard:
      add_page_note(pane, keyboard_plays(port)
                              ? fmt::format("The keyboard plays for Player {}. Choose its keys under Keys, in the list "
                                            "on the left.",
                                            player)
                              : fmt::format("The keyboard doesn't play for Player {}.", player));
      break;
    case Page::keys:
      if (keyboard_plays(port)) {
        render_bindings(pane, port, Device::keyboard, page);
      } else {
        add_page_note(pane, fmt::format("The keyboard doesn't play for Player {}. Turn it on to choose keys.", player));
      }
      break;
    case Page::buttons:
    case Page::sticks:
    case Page::triggers: render_bindings(pane, port, Device::controller, page); break;
    case Page::dead_zones: render_dead_zones(pane, port); break;
    case Page::rumble: render_rumble(pane, port); break;
    case Page::restore_defaults:
      add_page_note(pane, port == 0 ? "Buttons, sticks and triggers return to the standard layout for this kind of "
                                      "controller. The keyboard returns to WASD, Space, Shift and the arrow keys."
                                    : "Buttons, sticks and triggers return to the standard layout for this kind of "
                                      "controller. Keyboard keys are cleared.");
      break;
  }
}

void ControllerConfigWindow::on_focus(Component* component, Info info) {
  // The listener outlives this call, so it holds its own copy of the info.
  component->listen(nullptr, Rml::EventId::Focus, [this, info](Rml::Event&) { set_info(info); });
}

void ControllerConfigWindow::render_device_page(Pane& pane, int port) {
  const int player = port + 1;
  add_section_heading(pane, fmt::format("Player {}'s Controller", player));

  ControlledButton::Props none;
  none.label = "None";
  none.selected = [port] { return !has_controller(port); };
  ControlledButton* none_button = pane.add_controlled_button(std::move(none));
  none_button->element()->SetClass("device-option", true);
  none_button->element()->SetInnerRML("<device-name>None</device-name>");
  // The motor is switched off through the port number, so the test must end before the port loses
  // its controller. Nothing is redrawn here: update() notices the changed signature and rebuilds
  // the page.
  none_button->on_pressed([this, port] {
    play_sound(1);
    cancel_capture();
    stop_rumble_test();
    vesper::input::clear_port(port);
  });
  on_focus(none_button, {"No Controller",
                         keyboard_plays(port)
                             ? fmt::format("Player {} plays with the keyboard.", player)
                             : fmt::format("Player {} has no controller, and the keyboard is off.", player),
                         "", "", ""});
  items_.push_back(none_button);

  const uint32_t count = vesper::input::controller_count();
  if (count == 0) add_page_note(pane, "No controllers connected. Plug one in and it appears here.");
  for (uint32_t i = 0; i < count; ++i) {
    const std::string label = controller_label(i);
    ControlledButton::Props props;
    props.label = label;
    props.selected = [i, port] { return vesper::input::controller_index_for_port(port) == static_cast<int32_t>(i); };
    ControlledButton* option = pane.add_controlled_button(std::move(props));
    option->element()->SetClass("device-option", true);
    // The name comes from the device and is escaped, or a "<" in it would be read as markup. The
    // tags are markup already.
    option->element()->SetInnerRML(
        fmt::format("<device-name>{}</device-name><device-tags>{}</device-tags>", escape_rml(label), device_tags(i, port)));
    option->on_pressed([this, i, port] {
      play_sound(1);
      cancel_capture();
      stop_rumble_test();
      vesper::input::assign_controller_to_port(i, port);
    });
    // Owner and text are fixed when the page is drawn; a change of owner alters the signature and
    // so draws the page again.
    const int owner = owner_of(i);
    on_focus(option, {label,
                      (owner < 0 || owner == port)
                          ? fmt::format("Use this controller for Player {}.", player)
                          : fmt::format("Player {} uses it now. Picking it moves it to Player {}.", owner + 1, player),
                      "", "", ""});
    items_.push_back(option);
  }
}

// ---- Keyboard switch and defaults

void ControllerConfigWindow::set_keyboard(int port, bool on) {
  cancel_capture();
  vesper::input::set_keyboard_enabled(static_cast<uint32_t>(port), on);
  if (on) {
    bool any_key = false;
    for (const auto& row : controller_inputs::input_table()) {
      any_key |= get_binding(port, Device::keyboard, row.input).key != -1;
    }
    // A key of -1 means unbound. The call is made only if none of the inputs has a key, so
    // switching the keyboard off and on again keeps the keys the player chose.
    if (!any_key) vesper::input::ensure_keyboard_port(port, true);
  }
  save_now();
}

void ControllerConfigWindow::confirm_restore(int port) {
  play_sound(1);
  Modal::Props props;
  props.title = "Restore default controls?";
  props.message = fmt::format(
      "Player {}'s buttons, sticks and keys go back to their defaults. Dead zones and rumble strength stay as they are.",
      port + 1);
  // Shared by the Cancel button and on_cancel, so both ways of declining close the dialog and ask
  // for the focus back in the same manner.
  auto cancel = [this](Modal& modal) {
    modal.close_and_resume();
    // The focus isn't moved here. update() does it once the window is open again.
    refocus_pending_ = true;
  };
  props.actions.push_back({"Cancel", cancel, {}, {}});
  props.actions.push_back({"Restore",
                           [this, port](Modal& modal) {
                             modal.close_and_resume();
                             reset_port_to_defaults(port);
                             refocus_pending_ = true;
                           },
                           {},
                           {}});
  props.on_cancel = cancel;
  Document* pushed = push_document(std::make_unique<Modal>(std::move(props)), true, false);
  suspend();
  if (pushed != nullptr && !pushed->has_focus()) pushed->focus_default();
}

void ControllerConfigWindow::reset_port_to_defaults(int port) {
  // A capture still running could otherwise bind an input after the defaults are in place.
  cancel_capture();
  vesper::input::reset_controller_bindings(port);
  if (port == 0 || keyboard_plays(port)) vesper::input::ensure_keyboard_port(port, true);
  save_now();
  play_sound(3);
  show_notice(fmt::format("Player {}'s controls are back to their defaults.", port + 1));
}

// ---- Info pane and notices

void ControllerConfigWindow::set_info(Info info) {
  // During a capture the new info is stored but not shown, because refresh_info prefers the
  // capture's own text. It appears with the first refresh after the capture.
  info_ = std::move(info);
  refresh_info();
}

void ControllerConfigWindow::refresh_info() {
  // There is nothing to fill until the first tab has built its info pane.
  if (info_pane_ == nullptr || pad_diagram_ == nullptr) return;
  const Info shown = capturing_ ? capture_info() : info_;
  set_text(info_title_, shown.title);
  set_text(info_text_, shown.text);
  set_text(info_note_, shown.note);
  static const char* const kDirections[] = {"up", "down", "left", "right"};
  for (int i = 0; i < pad_diagram_->GetNumChildren(); ++i) {
    Rml::Element* part = pad_diagram_->GetChild(i);
    // The diagram also contains the picture of the pad, which is not a part to light.
    if (part->GetTagName() != "pad-part") continue;
    const bool lit = words_contain(shown.parts, part->GetAttribute("part"));
    part->SetClass("lit", lit);
    // Sets or removes all four classes every time, so no old lean is left behind. With parts
    // "stick" and direction "left", the stick gets lean-left and loses the other three; an unlit
    // part loses all four.
    for (const char* d : kDirections) part->SetClass(std::string("lean-") + d, lit && shown.direction == d);
  }
  // The diagram is dimmed only when some part is named, to make the lit ones stand out.
  pad_diagram_->SetClass("dimmed", !shown.parts.empty());
  pad_diagram_->SetClass("capturing", capturing_);
}

void ControllerConfigWindow::show_notice(const std::string& text) {
  // The text is kept because a rebuild replaces the element, and build_info_pane then needs it
  // again. Port and page are recorded too: the first decides whether a rebuild restores the
  // notice, the second which entry may leave it up.
  notice_ = text;
  if (info_notice_ != nullptr) {
    set_text(info_notice_, text);
    info_notice_->SetClass("shown", true);
  }
  notice_deadline_ = now_seconds() + kNoticeSeconds;
  notice_port_ = port_;
  notice_page_ = page_;
}

void ControllerConfigWindow::hide_notice() {
  notice_deadline_ = 0;
  if (info_notice_ != nullptr) info_notice_->SetClass("shown", false);
}

// ---- Saving and the rumble test

void ControllerConfigWindow::schedule_save() { pending_save_ = now_seconds() + kSaveDelay; }

void ControllerConfigWindow::save_now() {
  // Clearing the deadline keeps update() from writing the same state a second time.
  pending_save_ = 0;
  controller_host::save_bindings();
}

void ControllerConfigWindow::start_rumble_test(int port) {
  // Ends a test on any port first, so at most one port rumbles and a motor can't be left running
  // when rumble_port_ is overwritten. Pressing the row again starts the full time anew.
  stop_rumble_test();
  controller_host::motor(port, 1);
  rumble_port_ = port;
  rumble_end_ = now_seconds() + kRumbleSeconds;
  if (pad_diagram_ != nullptr) pad_diagram_->SetClass("rumbling", true);
}

void ControllerConfigWindow::stop_rumble_test() {
  // A rumble_port_ of -1 means no test is running. That makes this call harmless to repeat, and
  // many paths make it without checking first.
  if (rumble_port_ < 0) return;
  controller_host::motor(rumble_port_, 2);
  rumble_port_ = -1;
  if (pad_diagram_ != nullptr) pad_diagram_->SetClass("rumbling", false);
}

// ---- Per frame

void ControllerConfigWindow::update() {
  const double now = now_seconds();
  // Comes first, so that a capture ending in this frame already allows the rebuild below.
  update_capture(now);
  if (rumble_port_ >= 0 && now >= rumble_end_) stop_rumble_test();
  if (pending_save_ > 0 && now >= pending_save_) save_now();
  // A rebuild during a capture would replace the rows being bound, so the comparison waits until
  // the capture is over.
  if (!capturing_ && take_signature() != signature_) rebuild_keeping_focus();
  // Comes after the rebuild, which replaces the entries; focus given before it would go to a
  // component about to disappear.
  if (refocus_pending_ && is_open()) {
    refocus_pending_ = false;
    if (!entries_.empty()) entries_.back().component->focus();
  }
  if (info_notice_ != nullptr && notice_deadline_ > 0 && now >= notice_deadline_) hide_notice();
  Window::update();
}

void ControllerConfigWindow::rebuild_keeping_focus() {
  Rml::Context* ctx = document() != nullptr ? document()->GetContext() : nullptr;
  const Rml::Element* focused = ctx != nullptr ? ctx->GetFocusElement() : nullptr;
  // The components don't survive the rebuild, so the focus is remembered by position: a is the
  // focused entry of the page list, b the focused item of the page, and c the first entry that
  // leads to the open page. -1 means the focus was not there.
  int a = -1, b = -1, c = 0;
  for (size_t i = 0; focused != nullptr && i < entries_.size(); ++i) {
    if (entries_[i].component->contains(focused)) a = static_cast<int>(i);
  }
  for (size_t i = 0; focused != nullptr && i < items_.size(); ++i) {
    if (items_[i]->contains(focused)) b = static_cast<int>(i);
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].page == page_) {
      c = static_cast<int>(i);
      break;
    }
  }
  rebuild_page();
  if (a >= 0) {
    // The list may have become shorter, so the position is limited to its end and then moves up to
    // the first entry that takes focus. With Dead Zones focused at index 5 and the controller
    // unplugged, three entries remain and the search starts at index 2, Restore Defaults.
    for (int i = std::min(a, static_cast<int>(entries_.size()) - 1); i >= 0; --i) {
      if (entries_[static_cast<size_t>(i)].component->focus()) return;
    }
    return;
  }
  if (b >= 0 && c < static_cast<int>(entries_.size())) {
    Component* entry = entries_[static_cast<size_t>(c)].component;
    // The entry is focused first, so the list marks the right page before the focus goes on into
    // the page itself.
    entry->focus();
    for (size_t i = 0; page_list_ != nullptr && i < page_list_->children().size(); ++i) {
      // Searched by pointer, because a component's position among the pane's children need not
      // match its position in entries_.
      if (page_list_->children()[i].get() == entry) page_list_->select(static_cast<int>(i));
    }
    for (int i = std::min(b, static_cast<int>(items_.size()) - 1); i >= 0; --i) {
      if (items_[static_cast<size_t>(i)]->focus()) return;
    }
    // No item took the focus, so it stays on the page's entry.
    entry->focus();
  }
}

// ---- Window operations

bool ControllerConfigWindow::handle_nav_command(Rml::Event& event, NavCommand command) {
  // Reported as handled, so a direction pressed for a binding doesn't also move through the
  // window.
  if (capturing_ || await_release_) return true;
  // For left and right inside the content, the base class still does its work, but its answer is
  // ignored and the command counts as handled even if nothing moved.
  if ((command == NavCommand::left || command == NavCommand::right) && content() != nullptr &&
      content()->Contains(event.GetTargetElement())) {
    Window::handle_nav_command(event, command);
    return true;
  }
  return Window::handle_nav_command(event, command);
}

bool ControllerConfigWindow::consume_close_request() {
  // The first request to close during a capture only cancels the capture. Once none is running,
  // the request is left to the caller.
  if (!capturing_) return false;
  cancel_capture();
  return true;
}

void ControllerConfigWindow::hide(bool close) {
  stop_rumble_test();
  drop_capture();
  // Saves even if no change is waiting, and before the base class hides the window, so no change
  // is left depending on a later update().
  save_now();
  Window::hide(close);
}

}  // namespace qstl::ui
