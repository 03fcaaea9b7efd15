// The picture preset chooser and its once-per-run first-run offer.
#include "qstl/ui/preset_window.h"

#include "qstl/settings/config_file.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/widgets.h"
#include "ui_state.h"

namespace qstl::ui {
namespace {

// Applies one of two bundles of picture settings and shows the window in which the player picks
// one. The window makes a button for each table entry, and a press runs choose, which writes the
// settings through apply_preset and then closes the window. The first-run form adds an updates
// switch and records that a choice was made, which offer_preset_window checks before opening it.
// Keyboard and pad moves go by the order in which the buttons were handed to own, so the two
// choices must come first.
struct PresetText {
  const char* name;
  const char* note;
};

// The index is cast to Preset in the constructor, so the order here must match the values of that
// enum.
constexpr PresetText kPresets[2] = {
    {"Modern", "Widescreen, sharp and smooth: the picture fills the window, drawn at its resolution with "
               "in-between frames."},
    {"Original", "As the console showed it: its own shape, resolution and frame rate."},
};

}  // namespace

void apply_preset(Preset preset) {
  auto& video = qstl::settings().video;
  const bool modern = preset == Preset::modern;
  video.aspectRatio.set(modern ? AspectRatio::automatic : AspectRatio::original);
  video.internalResolution.set(modern ? 0 : 1);
  video.anisotropy.set(modern ? 16 : 1);
  video.frameRate.set(modern ? "display" : "original");
  video.smoothMotion.set(modern);
}

PresetWindow::PresetWindow(bool first_run) : WindowSmall("preset-window"), first_run_(first_run) {
  // Without a window element nothing is built, which is why focus_default tests the first choice
  // for null.
  if (window_element() == nullptr) return;
  if (first_run_) window_element()->SetClass("first-run", true);
  Rml::Element* header = append_element(dialog(), "modal-header");
  append_element_with_text(header, "modal-title", first_run_ ? "Welcome to Quistal" : "Choose Preset");
  append_element_with_text(dialog(), "modal-body",
                           first_run_ ? "Pick how the game should look. You can change it later in Settings."
                                      : "Only the picture settings change; cheats and gameplay options stay as "
                                        "they are.");
  Rml::Element* choices = append_element(dialog(), "preset-choices");
  for (int i = 0; i < 2; ++i) {
    auto button = std::make_unique<Button>(choices, kPresets[i].name);
    button->element()->SetClass("preset-choice", true);
    button->element()->SetClass(i == 0 ? "modern" : "original", true);
    append_element_with_text(button->element(), "preset-note", kPresets[i].note);
    const Preset preset = static_cast<Preset>(i);
    button->on_pressed([this, preset] { choose(preset); });
    // The plain pointer stays good after the move below, since moving a unique_ptr does not move
    // the button itself.
    choices_[i] = button.get();
    own(std::move(button));
  }
  if (first_run_) {
    auto& updates = qstl::settings().interface.checkForUpdates;
    updates_ = own(std::make_unique<BoolButton>(
        dialog(), BoolButton::Props{"Check for Updates", "Look for a newer release when the program starts.",
                                    [&updates] { return updates.get(); }, [&updates](bool on) { updates.set(on); },
                                    {}, {}}));
  }
  play_sound(6);
}

// A press that arrives once the window is closed changes nothing. In the first-run form the choice
// is recorded and saved before closing, so that a later run does not make the offer again.
void PresetWindow::choose(Preset preset) {
  if (is_closed()) return;
  play_sound(1);
  apply_preset(preset);
  if (first_run_) {
    qstl::settings().interface.presetChosen.set(true);
    qstl::save_settings_if_loaded();
  }
  close_and_resume();
}

bool PresetWindow::focus_default() { return choices_[0] != nullptr && choices_[0]->focus(); }

bool PresetWindow::handle_nav_command(Rml::Event& event, NavCommand command) {
  const bool back = command == NavCommand::up || command == NavCommand::left;
  if (!back && command != NavCommand::down && command != NavCommand::right) {
    return WindowSmall::handle_nav_command(event, command);
  }
  const auto& list = components();
  const Rml::Element* focus = context() != nullptr ? context()->GetFocusElement() : nullptr;
  int at = -1;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    if (list[static_cast<size_t>(i)]->contains(focus)) at = i;
  }
  if (at < 0) return focus_default();
  // Left and right only move between the two choices.
  const int end = command == NavCommand::left || command == NavCommand::right ? 2 : static_cast<int>(list.size());
  // From the second choice (1), right starts at 2 with end 2 and stays put, while down goes on to
  // the updates switch at 2 if there is one. A component that refuses focus is passed over.
  for (int i = at + (back ? -1 : 1); i >= 0 && i < end; i += back ? -1 : 1) {
    if (list[static_cast<size_t>(i)]->focus()) {
      play_sound(9);
      return true;
    }
  }
  return true;
}

// The flag limits the offer to once until shutdown clears it, even if the player makes no choice;
// presetChosen holds it back for good.
void offer_preset_window() {
  auto& s = detail::state();
  if (s.preset_offered || qstl::settings().interface.presetChosen.get()) return;
  s.preset_offered = true;
  push_document(std::make_unique<PresetWindow>(true), true);
  if (Document* top = top_interactive_document()) top->focus_default();
}

}  // namespace qstl::ui
