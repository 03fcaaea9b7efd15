// The picture preset chooser: "Modern" or "Original". Picking one applies
// its picture settings and closes the chooser. The first-run form also
// offers the update check and records that a preset was chosen.
#pragma once

#include "qstl/ui/window.h"

namespace qstl::ui {

enum class Preset { modern, original };

// Sets the picture settings of a preset; nothing else changes.
void apply_preset(Preset preset);

class PresetWindow : public WindowSmall {
 public:
  explicit PresetWindow(bool first_run);

  bool first_run() const { return first_run_; }
  // The choice buttons, "Modern" first.
  Button* choice(Preset preset) const { return choices_[static_cast<int>(preset)]; }
  // Applies the preset and closes; the first-run form also marks the preset
  // chosen and saves the settings file.
  void choose(Preset preset);
  bool focus_default() override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;

 private:
  bool first_run_;
  Button* choices_[2] = {nullptr, nullptr};
  Component* updates_ = nullptr;
};

// Opens the first-run chooser once per run while no preset has been chosen,
// and gives the topmost interactive document its default focus.
void offer_preset_window();

}  // namespace qstl::ui
