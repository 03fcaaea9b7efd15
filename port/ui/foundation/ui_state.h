// The UI layer's process-wide state, shared by its sources. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "qstl/ui/document.h"
#include "rml/freetype_font_engine.h"

namespace qstl::ui::detail {

struct UiState {
  Rml::Context* context = nullptr;
  std::unique_ptr<Rml::FreeTypeFontEngine> fonts;
  bool initialised = false;
  bool gallery_pending = false;
  std::function<void()> gallery_opener;
  std::vector<std::unique_ptr<Document>> main_stack;
  std::vector<std::unique_ptr<Document>> overlay_stack;
  bool captures_input = false;
  bool using_gamepad = false;
  bool using_mouse = false;
  bool takes_text = false;
  SoundCallback sound;
  Clock clock;
  int window_width = 0, window_height = 0;
  float display_scale = 1.0f;
  int applied_width = -1, applied_height = -1;
  float scale = 1.0f;
  bool preset_offered = false;
};

UiState& state();
// Removes closed documents from both stacks and destroys them.
void remove_closed_documents();
// Starts the window's text input when a text field has the focus and stops
// it when none has; once a frame, after the documents' update.
void update_text_input();

}  // namespace qstl::ui::detail
