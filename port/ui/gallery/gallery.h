// The design gallery: a tabbed window of sample controls and visual
// elements in the shapes and texts the real windows use, for reviewing the
// theme. Its samples are bound to values it holds itself, except on the
// tab "Interface", whose rows change real settings. Opened only when
// QSTL_UI_GALLERY asks for it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "qstl/ui/document.h"
#include "qstl/ui/window.h"

namespace qstl::ui {

class Gallery : public Window {
 public:
  Gallery();
  ~Gallery() override;

  // The sample values; they survive tab switches and are never saved.
  bool pause_in_background = true;
  bool show_fps = true;
  int32_t music_volume = 65;
  int32_t day_speed = 100;
  int32_t unbounded_number = 1200;
  int32_t aspect_ratio = 3;
  std::string player_name = "Brask";

 private:
  void build_controls(Rml::Element* content);
  void build_buttons(Rml::Element* content);
  void build_feedback(Rml::Element* content);
  void build_interface(Rml::Element* content);
  void build_placeholder(Rml::Element* content);
  void open_sample_modal(bool danger);
};

// A short-lived overlay document that mocks up what the game shows over
// its picture: its elements open on its second update, close 6 s after it
// was made and it leaves 0.4 s later.
class OverlaySample : public Document {
 public:
  OverlaySample(const std::string& style_sheet, const std::string& body);
  ~OverlaySample() override;
  void update() override;

  int64_t close_at() const { return close_at_; }
  int32_t update_count() const { return update_count_; }
  bool closing() const { return closing_; }

 private:
  void set_open(bool open);
  int64_t close_at_;
  int32_t update_count_ = 0;
  bool closing_ = false;
};

// Pushes the toast sample, then the menu-bar sample, on the overlay stack.
void show_overlay_samples();

}  // namespace qstl::ui
