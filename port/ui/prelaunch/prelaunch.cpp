// The start menu document: its template, the menu built from the entry
// registry, navigation with focus memory, the disc line, the version line
// and the prompt glyph.
#include "qstl/ui/prelaunch.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "qstl/launcher.h"
#include "qstl/mods/loader.h"
#include "qstl/launcher/scene.h"
#include "qstl/runtime/restart.h"
#include "qstl/runtime/startup_args.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/settings_window.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/menu_entries.h"
#include "qstl/ui/mods_window.h"
#include "qstl/ui/preset_window.h"
#include "qstl/update/update.h"
#include "qstl/verify/disc_check.h"

namespace qstl::ui {
namespace {

// Builds the start menu document from this template and runs it. The constructor adds the menu
// items, the disc button and the update pill, and update() then moves the intro, disc pick,
// landing and launch along and refreshes what is shown. Presses on menu items and navigation
// commands look at phase_ first: outside kIdle they skip the launch instead of acting. After that,
// consume_press lets a covering window or the pending preset offer use up the press. Elements are
// found by id, so the ids here must match the strings in the code.
constexpr const char* kTemplate = R"(<rml>
<head>
<link type="text/rcss" href="res/rml/theme.rcss"/>
<link type="text/rcss" href="res/rml/prelaunch.rcss"/>
</head>
<body>
<prelaunch-background>
  <bd-sky/>
  <bd-stars class="far"/><bd-stars class="near"/><bd-stars class="twinkle"/>
  <bd-sun/><bd-planet/><bd-atmosphere/>
  <bd-ship><bd-bob><bd-tilt>
    <bd-spark class="b"/><bd-spark class="y"/><bd-spark class="r"/>
    <bd-flame/>
    <img src="res/img/ship.png"/>
  </bd-tilt></bd-bob></bd-ship>
  <bd-glow/>
</prelaunch-background>
<intro-veil/>
<prelaunch-vignette/>
<content id="root">
  <scrims><scrim-extend/><prelaunch-gradient/><corner-scrim/></scrims>
  <menu>
    <hero class="intro-item">
      <eyebrow>A native port for your own disc</eyebrow>
      <wordmark-box><img src="res/img/wordmark.png"/><wordmark-leaf><img src="res/img/wordmark-leaf.png"/></wordmark-leaf></wordmark-box>
    </hero>
    <menu-list id="menu-list"/>
  </menu>
  <disc-info class="intro-item">
    <disc-status id="disc-status"><status-orb><icon/></status-orb><disc-status-label id="disc-status-label"/></disc-status>
    <disc-line id="disc-line"><disc-version id="disc-version"/></disc-line>
    <disc-hint id="disc-hint"/>
  </disc-info>
  <version-info class="intro-item">
    <update-status id="update-status">
      <update-checking><update-text>Checking for updates...</update-text><beads><bead/><bead/><bead/></beads></update-checking>
      <update-failed><update-text>Couldn't check for updates</update-text></update-failed>
    </update-status>
    <version-row>
      <prompts><prompt><glyph id="prompt-confirm">Enter</glyph><prompt-label>Select</prompt-label></prompt></prompts>
      <version-label id="version-label"/>
    </version-row>
  </version-info>
</content>
<launch-bloom id="launch-bloom"/>
<letterbox class="top"/><letterbox class="bottom"/>
<skip-hint id="skip-hint">Press any button to skip</skip-hint>
<drop-target><drop-card><icon/><drop-text>Drop to use this disc image</drop-text></drop-card></drop-target>
<launch-flash><flash-core/><beads><bead/><bead/><bead/></beads></launch-flash>
</body>
</rml>)";

constexpr const char* kProduct = "Quistal";
constexpr const char* kVersion = "0.1.0-rc.1";

Prelaunch* g_instance = nullptr;

PlayRestartHooks& restart_hooks() {
  static PlayRestartHooks hooks;
  return hooks;
}
// Set by the first menu built, so later ones in the same process skip the intro.
bool g_constructed_before = false;

}  // namespace

bool take_seamless_restart_flag() {
  const char* value = std::getenv("QSTL_SEAMLESS_RESTART");
  if (value == nullptr || value[0] == '\0') return false;
  // The flag works once: it is removed so that neither a later menu nor a process started from
  // this one finds it again.
  unsetenv("QSTL_SEAMLESS_RESTART");
  return true;
}

Prelaunch* Prelaunch::instance() { return g_instance; }

void set_play_restart_hooks(PlayRestartHooks hooks) { restart_hooks() = std::move(hooks); }

namespace testing {
void forget_start_menus() { g_constructed_before = false; }
}  // namespace testing

Prelaunch::Prelaunch(bool in_place) : Document(kTemplate, false, kScopeStartMenu), in_place_(in_place) {
  skip_intro_ = g_constructed_before;
  // Called even when the intro is skipped already, because the call also uses up the flag.
  if (take_seamless_restart_flag()) skip_intro_ = true;
  g_constructed_before = true;
  g_instance = this;
  disc_path_ = in_place_ ? qstl::launcher::disc_path() : qstl::settings().backend.discPath.get();
  // Without a document there is nothing to fill: the items stay empty and the buttons null, which
  // later methods have to allow for.
  if (document() == nullptr) return;
  launch_bloom_ = get("launch-bloom");
  build_menu();
  if (Rml::Element* line = get("disc-line")) {
    change_button_ = std::make_unique<Button>(line, "Change", "button");
    change_button_->element()->SetId("disc-change");
    change_button_->on_pressed([this] { pick_disc(); });
    Button* change = change_button_.get();
    change_button_->listen(nullptr, Rml::EventId::Mousemove, [this, change](Rml::Event&) { hover_focus(change); });
  }
  if (Rml::Element* status = get("update-status")) {
    update_pill_ = std::make_unique<Button>(status, "", "button");
    Rml::Element* pill = update_pill_->element();
    pill->SetId("update-pill");
    append_element(append_element(pill, "pill-orb"), "icon");
    append_element(pill, "pill-label")->SetId("update-pill-label");
    append_element(pill, "pill-open");
    update_pill_->on_pressed([this] { press_update_pill(); });
    Button* button = update_pill_.get();
    update_pill_->listen(nullptr, Rml::EventId::Mousemove, [this, button](Rml::Event&) { hover_focus(button); });
  }
  refresh_version_line();
  // Drops the pointer look right at the key event, without waiting for the next
  // detect_pointer_input.
  listen(document(), Rml::EventId::Keydown, [this](Rml::Event&) { set_pointer_input(false); }, true);
  listen(document(), Rml::EventId::Mousedown, [this](Rml::Event&) {
    if (phase_ == kLaunching) skip_launch();
  });
  cue_subscription_ = qstl::launcher::scene::on_cue([this](qstl::launcher::scene::Cue cue) { mark_cue(static_cast<int>(cue)); });
  refresh_disc_status();
  update_prompt_glyph();
  // Comes last, when the items and buttons of the menu exist.
  if (skip_intro_) finish_intro();
}

Prelaunch::~Prelaunch() {
  // The listener captures this menu, so it must not outlive it.
  if (cue_subscription_ != 0) qstl::launcher::scene::remove_cue_listener(cue_subscription_);
  // A newer menu may have put itself here already; then its pointer has to stay.
  if (g_instance == this) g_instance = nullptr;
  update_pill_.reset();
  change_button_.reset();
  items_.clear();
}

void Prelaunch::build_menu() {
  const auto all = all_menu_entries(MenuList::start_menu);
  const bool has_settings = std::any_of(all.begin(), all.end(), [](const MenuEntry* e) { return e->id == "settings"; });
  if (!has_settings) {
    // The registry outlives this menu, so the action captures nothing and asks for the current
    // menu when pressed. The entry stays registered, and the next menu finds it instead of adding
    // another.
    register_menu_entry(MenuList::start_menu, MenuEntry{"settings", "Settings", 50, {}, [] {
                          open_settings_window(true, current_prelaunch());
                        }});
  }
  // add_item returns a reference into items_, which growth beyond the reserved space would
  // invalidate. play_item is therefore finished with before the next item is added.
  items_.reserve(8);
  MenuItem& play_item = add_item("Play", [this] { play(); });
  Rml::Element* button = play_item.button->element();
  button->SetClass("play", true);
  play_halo_ = append_element(button, "play-halo");
  play_item.icon = append_element(button, "menu-icon");
  Rml::Element* beads = append_element(play_item.icon, "beads");
  for (int i = 0; i < 3; ++i) append_element(beads, "bead");
  // Availability is settled here: an entry that becomes available later doesn't show up in a menu
  // already built.
  for (MenuEntry* entry : available_menu_entries(MenuList::start_menu)) {
    // The size before adding is the position the new item will get.
    const int index = static_cast<int>(items_.size());
    add_item(entry->label, [this, index, entry] {
      // Stored before the action runs, so that closing a window opened by it brings the focus back
      // to this item even after a mouse press.
      last_focus_index_ = index;
      last_focus_button_ = nullptr;
      if (entry->action) entry->action();
    });
  }
  add_item("Quit", [this] { quit(); });
  const int count = static_cast<int>(items_.size());
  // The n classes count from the top up to 5, the k classes from the bottom up to 4, and Play gets
  // no k. With four items, Play is n0, the next two are n1 k2 and n2 k1, and Quit is n3 k0.
  for (int i = 0; i < count; ++i) {
    Rml::Element* element = items_[static_cast<size_t>(i)].button->element();
    element->SetClass("intro-item", true);
    element->SetClass("n" + std::to_string(std::min(i, 5)), true);
    if (i > 0) element->SetClass("k" + std::to_string(std::min(count - 1 - i, 4)), true);
  }
}

Prelaunch::MenuItem& Prelaunch::add_item(const std::string& label, std::function<void()> action) {
  MenuItem item;
  item.button = std::make_unique<Button>(get("menu-list"), "", "button");
  Rml::Element* element = item.button->element();
  Rml::Element* sprout = append_element(element, "cursor-sprout");
  append_element(sprout, "leaf")->SetClass("l", true);
  append_element(sprout, "leaf")->SetClass("r", true);
  item.label = append_element_with_text(element, "menu-label", label);
  // A press first skips a running launch, then may be used up by consume_press, and only then
  // reaches the item's own action.
  item.button->on_pressed([this, action = std::move(action)] {
    if (phase_ != kIdle) {
      skip_launch();
      return;
    }
    if (consume_press() || phase_ != kIdle) return;
    action();
  });
  // The button lives on the heap, so this pointer stays right when the item is moved into items_
  // and when items_ grows.
  Button* button = item.button.get();
  item.button->listen(nullptr, Rml::EventId::Mousemove, [this, button](Rml::Event&) { hover_focus(button); });
  items_.push_back(std::move(item));
  return items_.back();
}

// The checks run in order of precedence, and each one uses up the press: skip a running launch,
// end the intro, wait for an open pick, ask for a disc, ignore a disabled button. Only a press
// that passes them all gets to the restart check and the launch. The disc is not checked for an
// in-place menu.
void Prelaunch::play() {
  if (phase_ != kIdle) {
    skip_launch();
    return;
  }
  if (!intro_done_) {
    finish_intro();
    return;
  }
  if (picking_) return;
  if (!in_place_ && !disc_ready()) {
    pick_disc();
    return;
  }
  if (!items_.empty() && items_.front().button->is_disabled()) return;
  const PlayRestartHooks& restart = restart_hooks();
  // A needed hook replaces both built-in checks, and a restart hook is called in place of the real
  // restart.
  if (restart.needed ? restart.needed() : (qstl::launcher::restart_needed_to_play() || mods_restart_needed())) {
    if (restart.restart) {
      restart.restart();
      return;
    }
    qstl::restart(1);
  }
  play_sound(2);
  start_launch();
}

// Returns false, with nothing changed, while a launch or a disc pick is under way or no usable
// disc is set. Otherwise it clears the way and launches without a press on Play.
bool Prelaunch::start_online() {
  if (phase_ != kIdle || picking_) return false;
  if (!in_place_ && !disc_ready()) {
    std::fprintf(stderr, "qstl: start menu: an online match started without a usable disc\n");
    return false;
  }
  // Every window above the menu goes, the topmost first.
  std::vector<Document*> above;
  // Documents met after this one lie above it. They are collected first and hidden afterwards, so
  // the list isn't changed while it is being walked; those that stay in place are left alone.
  bool seen = false;
  for_each_open_document([&](Document& document) {
    if (&document == this) {
      seen = true;
    } else if (seen && !document.stays_in_place()) {
      above.push_back(&document);
    }
  });
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    (*it)->hide(true);
    // Applied after each window, so the top document is up to date before the next one is hidden.
    apply_top_document_state();
  }
  finish_intro();
  // Marks the offer as made, otherwise the next update() would open the preset window during the
  // launch.
  preset_offered_ = true;
  std::fprintf(stderr, "qstl: start menu: online match starting\n");
  play_sound(2);
  start_launch();
  return true;
}

void Prelaunch::quit() {
  if (phase_ != kIdle) return;
  quit_requested_ = true;
  // An in-place menu also sends the ordinary SDL quit event; otherwise the flag alone carries the
  // request.
  if (in_place_) {
    SDL_Event event{};
    event.type = SDL_EVENT_QUIT;
    event.quit.timestamp = SDL_GetTicksNS();
    SDL_PushEvent(&event);
  }
}

// Returns true when the press is used up and the caller must not act on it. That is the case when
// another open document is on top, which gets the focus back, or when the preset offer is still to
// come.
bool Prelaunch::consume_press() {
  Document* top = top_interactive_document();
  if (top != nullptr && top != this && top->is_open()) {
    top->focus_default();
    return true;
  }
  if (preset_offered_ || qstl::settings().interface.presetChosen.get()) return false;
  // The first press after the start only ends the intro; the preset offer
  // follows on the next update.
  finish_intro();
  return true;
}

// Tells whether the backdrop covers the game completely. It says true only when each condition is
// met: found and visible, laid out over the whole context, fully opaque, and neither faded nor
// transformed. Anything unclear gives false, and a running launch does too.
bool Prelaunch::hides_game() const {
  Rml::ElementDocument* doc = document();
  const Rml::Context* ctx = context();
  if (doc == nullptr || ctx == nullptr || phase_ != kIdle) return false;
  // Asked at every game frame behind the menu: the backdrop is looked up
  // only when the one found last is no longer in the document.
  Rml::Element* backdrop = backdrop_.get();
  // A destroyed backdrop comes back as null from the observer pointer. One that is alive but
  // detached ends this walk at a root other than the document. Both lead to a new lookup.
  const Rml::Element* top = backdrop;
  while (top != nullptr && top->GetParentNode() != nullptr) top = top->GetParentNode();
  if (top != doc) {
    backdrop = doc->QuerySelector("prelaunch-background");
    backdrop_ = backdrop != nullptr ? backdrop->GetObserverPtr() : Rml::ObserverPtr<Rml::Element>();
  }
  if (backdrop == nullptr || !backdrop->IsVisible()) return false;
  const Rml::LayoutBox& box = backdrop->GetBox();
  // The box may overhang but not fall short: in a context 1280 wide, x -10 with width 1300 reaches
  // 1290 and passes, while x 5 leaves a strip open on the left.
  if (!box.laid_out || box.x > 0 || box.y > 0 || box.x + box.width < static_cast<float>(ctx->GetWidth()) ||
      box.y + box.height < static_cast<float>(ctx->GetHeight())) {
    return false;
  }
  if (backdrop->GetComputedValues().background_colour.alpha != 255) return false;
  // Opacity and transforms of a parent affect the backdrop as well, so the whole chain up to the
  // root is checked.
  for (const Rml::Element* e = backdrop; e != nullptr; e = e->GetParentNode()) {
    const Rml::ComputedValues& values = e->GetComputedValues();
    if (values.opacity < 1.0f || !values.transform.empty()) return false;
  }
  return true;
}

bool Prelaunch::focus_default() {
  if (items_.empty() || phase_ != kIdle) return false;
  return items_.front().button->focus();
}

void Prelaunch::suspend() {
  // The menu stays shown, with its focus, under the covering document;
  // resume shows it again should it have been hidden meanwhile.
  covered_ = true;
  set_body_class("covered", true);
}

void Prelaunch::resume() {
  // The time is taken only when the menu really was covered; a second resume leaves it alone.
  if (covered_) uncovered_at_ms_ = ticks_ms();
  covered_ = false;
  set_body_class("covered", false);
  if (!is_open()) show();
  restore_focus();
}

bool Prelaunch::visible(const Component* component) const {
  return component != nullptr && component->element() != nullptr && component->element()->IsVisible();
}

bool Prelaunch::focus_inside(const Component* component) const {
  Rml::Context* ctx = context();
  return component != nullptr && ctx != nullptr && component->contains(ctx->GetFocusElement());
}

// Gives -1 when the focus is on no menu item, which includes the disc button and the update pill.
int Prelaunch::focused_item_index() const {
  Rml::Context* ctx = context();
  if (ctx == nullptr) return -1;
  Rml::Element* focus = ctx->GetFocusElement();
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].button->contains(focus)) return static_cast<int>(i);
  }
  return -1;
}

void Prelaunch::select_item(int index) {
  if (index < 0 || index >= static_cast<int>(items_.size())) return;
  const int before = focused_item_index();
  // The sound marks a move, so selecting the item that already has the focus is silent.
  if (items_[static_cast<size_t>(index)].button->focus() && before != index) play_sound(9);
}

bool Prelaunch::focus_element(Component* component) {
  if (!visible(component) || !component->element()->IsFocusable()) return false;
  if (!component->focus()) return false;
  play_sound(9);
  return true;
}

void Prelaunch::remember_focus() {
  // While the menu is covered the last known place is kept for resume.
  if (covered_) return;
  const int index = focused_item_index();
  // The index and the button exclude each other: setting one clears the other. With the focus on
  // none of them, the earlier memory stays.
  if (index >= 0) {
    last_focus_index_ = index;
    last_focus_button_ = nullptr;
  } else if (focus_inside(change_button_.get())) {
    last_focus_index_ = -1;
    last_focus_button_ = change_button_.get();
  } else if (focus_inside(update_pill_.get())) {
    last_focus_index_ = -1;
    last_focus_button_ = update_pill_.get();
  }
}

// Tries the remembered button, then the remembered item, then Play. The button is skipped if it
// has been hidden since, as the disc button or the pill may be.
bool Prelaunch::restore_focus() {
  if (phase_ != kIdle) return false;
  if (last_focus_button_ != nullptr && visible(last_focus_button_) && last_focus_button_->focus()) return true;
  if (last_focus_index_ >= 0 && last_focus_index_ < static_cast<int>(items_.size()) &&
      items_[static_cast<size_t>(last_focus_index_)].button->focus()) {
    return true;
  }
  return focus_default();
}

// Moves the focus to the button under the mouse, but only where a press could act: not during the
// intro, a launch or a disc pick, nor beneath another open document.
void Prelaunch::hover_focus(Button* button) {
  if (phase_ != kIdle || !intro_done_ || covered_ || picking_ || document() == nullptr || button->is_disabled() ||
      !visible(button)) {
    return;
  }
  Document* top = top_interactive_document();
  if (top != nullptr && top != this && top->is_open()) return;
  // Mousemove fires again and again over the same button; this keeps the sound from repeating.
  if (focus_inside(button)) return;
  if (button->focus()) play_sound(9);
}

// Returning true means the command is dealt with, even when nothing happened. The menu command is
// always swallowed here.
bool Prelaunch::handle_nav_command(Rml::Event& event, NavCommand command) {
  if (command == NavCommand::menu) return true;
  if (phase_ != kIdle) {
    constexpr SDL_Keymod kModifiers = SDL_KMOD_SHIFT | SDL_KMOD_CTRL | SDL_KMOD_ALT | SDL_KMOD_GUI;
    // With Shift, Ctrl, Alt or the GUI key held, the launch goes on, so a key combination doesn't
    // skip it.
    if ((SDL_GetModState() & kModifiers) == 0) skip_launch();
    return true;
  }
  if (consume_press()) return true;
  // The first confirm only ends the intro and doesn't press the focused item.
  if (command == NavCommand::confirm && !intro_done_) {
    finish_intro();
    return true;
  }
  if (items_.empty()) return Document::handle_nav_command(event, command);
  if (picking_) return true;
  const int n = static_cast<int>(items_.size());
  const int i = focused_item_index();
  // A hidden button is treated as absent, so the moves below never land on it.
  Button* change = visible(change_button_.get()) ? change_button_.get() : nullptr;
  Button* pill = visible(update_pill_.get()) ? update_pill_.get() : nullptr;
  const bool in_change = focus_inside(change);
  const bool in_pill = focus_inside(pill);
  // With the focus on nothing, confirm only brings it back; a second confirm then presses. The
  // sound plays only if the focus really moved.
  if (command == NavCommand::confirm && i < 0 && !in_change && !in_pill) {
    const Rml::Element* before = context()->GetFocusElement();
    restore_focus();
    if (context()->GetFocusElement() != before) play_sound(9);
    return true;
  }
  // The one stop beyond both ends of the list: the disc button if shown, else the pill.
  Button* extra = change != nullptr ? change : pill;
  if (in_change || in_pill) {
    switch (command) {
      case NavCommand::up: select_item(n - 1); return true;
      case NavCommand::down: select_item(0); return true;
      case NavCommand::left:
        if (in_pill && change != nullptr) focus_element(change);
        return true;
      case NavCommand::right:
        if (in_change && pill != nullptr) focus_element(pill);
        return true;
      default: return Document::handle_nav_command(event, command);
    }
  }
  // The list wraps through the extra stop. With four items and the disc button shown, down from
  // item 3 goes to that button and down again to item 0, while up from item 0 goes to the button
  // and then to item 3. With no item focused, up takes the extra stop or the last item, and down
  // the first.
  switch (command) {
    case NavCommand::up:
      if (i > 0) {
        select_item(i - 1);
      } else if (extra != nullptr) {
        focus_element(extra);
      } else {
        select_item(n - 1);
      }
      return true;
    case NavCommand::down:
      if (i >= 0 && i < n - 1) {
        select_item(i + 1);
      } else if (i == n - 1 && extra != nullptr) {
        focus_element(extra);
      } else {
        select_item(0);
      }
      return true;
    case NavCommand::left: return true;
    case NavCommand::right:
      if (pill != nullptr) focus_element(pill);
      return true;
    default: return Document::handle_nav_command(event, command);
  }
}

void Prelaunch::update_prompt_glyph() {
  Rml::Element* glyph = get("prompt-confirm");
  if (glyph == nullptr) return;
  const bool pad = input::using_gamepad();
  // The class doubles as the memory of what is shown, so the text is set only when the input kind
  // changes.
  if (glyph->IsClassSet("pad") == pad) return;
  glyph->SetClass("pad", pad);
  set_text(glyph, pad ? "A" : "Enter");
}

void Prelaunch::refresh_version_line() {
  const int mods = qstl::mods::on_count();
  std::string text = std::string(kProduct) + " v" + kVersion;
  // One mod adds "1 mod", two add "2 mods", and none adds nothing.
  if (mods > 0) text += " \u00b7 " + std::to_string(mods) + (mods == 1 ? " mod" : " mods");
  set_text(get("version-label"), text);
}

void Prelaunch::refresh_play_item() {
  if (items_.empty() || phase_ != kIdle) return;
  namespace scene = qstl::launcher::scene;
  MenuItem& play_item = items_.front();
  bool ready = true;
  bool loading = false;
  // Outside the game only the disc decides. An in-place menu counts as ready and can only be
  // loading: while the scene is armed or reconfiguring, or while an expected landing has no ready
  // scene yet.
  if (!in_place_) {
    ready = disc_ready();
  } else {
    const int state = scene::state();
    if (state == scene::kArmed || scene::reconfiguring()) {
      loading = true;
    } else if (state >= scene::kRunning && state <= scene::kEnded && landing_expected_) {
      loading = !scene_ready_;
    }
  }
  set_text(play_item.label, loading ? "Landing..." : ready ? "Play" : "Choose Disc Image");
  // Exactly one of the three icon classes is on: loading wins, also during a disc pick, and
  // otherwise ready chooses between rocket and album.
  set_class(play_item.icon, "rocket", ready && !loading && !picking_);
  set_class(play_item.icon, "album", !ready && !loading && !picking_);
  set_class(play_item.icon, "loading", loading || picking_);
  Rml::Element* button = play_item.button->element();
  set_class(button, "long", !ready && !loading);
  // play() tests this state too, so Play does nothing while the label says "Landing...".
  play_item.button->set_disabled(loading);
  // An index of -1 passes as well, so Play keeps its halo when no menu item has the focus.
  set_class(button, "halo", focused_item_index() <= 0 && !loading);
}

void Prelaunch::set_body_class(const std::string& name, bool on) {
  if (document() != nullptr) set_class(document(), name, on);
}

void Prelaunch::update() {
  if (document() == nullptr) return;
  update_intro();
  if (intro_done_ && !preset_offered_) {
    // Set before the window opens, so the offer is made once per menu.
    preset_offered_ = true;
    offer_preset_window();
  }
  remember_focus();
  // The gating makes this one automatic check per run.
  if (qstl::settings().interface.presetChosen.get()) qstl::update::start_check(false);
  take_pick_results();
  update_picking();
  // Read once, so the landing and readiness steps work from the same state. Both come before
  // refresh_play_item, which shows their result.
  const int scene_state = qstl::launcher::scene::state();
  update_landing(scene_state);
  update_scene_readiness(scene_state);
  refresh_play_item();
  qstl::update::poll();
  update_pill_state();
  detect_pointer_input();
  update_prompt_glyph();
  for (auto& item : items_) item.button->refresh();
  if (change_button_) change_button_->refresh();
  if (update_pill_) update_pill_->refresh();
  if (phase_ != kIdle) tick_launch();
}

}  // namespace qstl::ui
