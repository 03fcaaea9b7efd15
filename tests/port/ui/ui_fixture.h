// A headless UI: a document context of 1920 x 1080 at dp ratio 1.5 with the
// program's style sheets and fonts, an injected clock, a sound-cue spy, and
// synthetic SDL events sent through the program's input bridge.
#pragma once

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qstl/settings/settings.h"
#include "qstl/ui/document.h"
#include "qstl/ui/elements.h"

namespace qstl::ui::test {

// Gives each test a running UI and the means to drive it by hand. SetUp puts two settings at known
// values, hands the UI a context, a window size, a clock and a sound callback, then starts it and
// runs one update. The input helpers build SDL events and pass them straight to the bridge, while
// time moves on when a test calls frame() or changes now_.
class HeadlessUi : public ::testing::Test {
 protected:
  void SetUp() override {
    qstl::settings().audio.menuSounds.set(true);
    qstl::settings().interface.uiScale.set(100);
    context_ = std::make_unique<Rml::Context>("ui", 1920, 1080);
    set_context(context_.get());
    set_window_size(1920, 1080, 1.0f);
    set_clock([this] { return now_; });
    set_sound_callback([this](int cue) { cues_.push_back(cue); });
    ASSERT_TRUE(init());
    update();
  }
  void TearDown() override {
    // The UI is shut down while its context still exists. The two callbacks capture this fixture,
    // so they are emptied before it is destroyed.
    shutdown();
    set_clock({});
    set_sound_callback({});
    context_.reset();
  }

  // One UI frame after `ms` milliseconds.
  void frame(uint64_t ms = 16) {
    // The clock counts nanoseconds: the default 16 ms adds 16,000,000.
    now_ += ms * 1000000ull;
    update();
  }
  void send(const SDL_Event& event) { handle_sdl_event(&event); }
  void key(SDL_Keycode keycode, SDL_Keymod mod = SDL_KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_EVENT_KEY_DOWN;
    e.key.key = keycode;
    e.key.mod = mod;
    e.key.down = true;
    send(e);
    e.type = SDL_EVENT_KEY_UP;
    e.key.down = false;
    send(e);
  }
  void pad(SDL_GamepadButton button) {
    SDL_Event e{};
    e.type = SDL_EVENT_GAMEPAD_BUTTON_DOWN;
    e.gbutton.button = static_cast<Uint8>(button);
    e.gbutton.down = true;
    send(e);
    e.type = SDL_EVENT_GAMEPAD_BUTTON_UP;
    e.gbutton.down = false;
    send(e);
  }
  void type_text(const char* text) {
    SDL_Event e{};
    e.type = SDL_EVENT_TEXT_INPUT;
    e.text.text = text;
    send(e);
  }
  void mouse_move(float x, float y) {
    SDL_Event e{};
    e.type = SDL_EVENT_MOUSE_MOTION;
    e.motion.x = x;
    e.motion.y = y;
    // Kept because a button event carries a position too, and mouse_button() takes none.
    mouse_x_ = x;
    mouse_y_ = y;
    send(e);
  }
  void mouse_button(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.down = down;
    e.button.x = mouse_x_;
    e.button.y = mouse_y_;
    send(e);
  }
  // Moves the pointer to an element's centre and clicks there.
  void click(Rml::Element* element) {
    // A failed ASSERT returns from click() alone; the calling test runs on.
    ASSERT_NE(element, nullptr);
    // Lays the document out first, so that the box read below is current.
    context_->Update();
    const auto& box = element->GetBox();
    mouse_move(box.x + box.width / 2, box.y + box.height / 2);
    mouse_button(true);
    mouse_button(false);
  }
  Rml::Element* focused() const { return context_->GetFocusElement(); }
  std::string focused_text() const { return text_of(focused()); }

  std::unique_ptr<Rml::Context> context_;
  uint64_t now_ = 1000000000ull;
  float mouse_x_ = 0, mouse_y_ = 0;
  std::vector<int> cues_;
};

}  // namespace qstl::ui::test
