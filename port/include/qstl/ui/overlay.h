// The UI's own overlay over the game's picture: toasts and the frame-rate
// badge. It sits on the overlay stack, takes no navigation of its own and
// never captures input. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "qstl/ui/document.h"

namespace qstl::ui {

struct Toast {
  std::string kind;  // "success", "warning", "error" or "info"; also the toast's class
  std::string title;  // markup
  std::string body;   // markup, may be empty
  int64_t duration_ns = 0;  // 0 or less: 6 s for errors and warnings, else 4 s
  std::string extra;
};

// Queues a toast; the overlay shows it on its next update.
void push_toast(Toast toast);
// How long a toast shows.
int64_t toast_duration_ns(const Toast& toast);

// The frame rate the badge shows (frames per second; below 0 shows none).
void set_fps_source(std::function<float()> source);

class Overlay : public Document {
 public:
  // The closing transition of a toast before it is removed.
  static constexpr int64_t kCloseNs = 400'000'000;

  Overlay();
  ~Overlay() override;
  static Overlay* instance();

  void update() override;
  bool is_persistent() const override { return true; }
  // The toast elements shown or closing, oldest first.
  std::vector<Rml::Element*> toast_elements() const;
  Rml::Element* fps_element() const { return fps_; }

 private:
  struct Shown {
    Rml::Element* element;
    int64_t close_at;
    int updates = 0;
    bool closing = false;
  };
  void show_toast(const Toast& toast, int64_t now);
  void update_fps();

  Rml::Element* toasts_ = nullptr;
  Rml::Element* fps_ = nullptr;
  std::vector<Shown> shown_;
  std::string fps_text_;
};

// Pushes the overlay onto the overlay stack once.
Overlay* install_overlay();

}  // namespace qstl::ui
