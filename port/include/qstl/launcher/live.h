// File: qstl/launcher/live.h
//
// The start menu's live mode: while the start menu is in front every
// settings change is classified as live, relaunch or nothing; settings that
// only take effect in a new instance restart the program behind a fade
// (the veil) and the new instance reopens the settings window where the
// player left it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qstl/runtime/restart.h"
#include "qstl/ui/document.h"

namespace skellan::config {
class VarBase;
}

namespace qstl {
struct SettingBinding;
}

namespace qstl::launcher::live {

enum ChangeKind : int { kChangeNothing = 0, kChangeLive = 1, kChangeRelaunch = 2 };
// "nothing", "live" or "relaunch"; empty for any other value.
const char* change_kind_name(int kind);

// 0 idle, 1 fading out before the restart, 2 fading in after a resume.
enum RelaunchState : int { kIdle = 0, kFadingOut = 1, kFadingIn = 2 };

// The full-window fade over everything while the program relaunches. It
// swallows every navigation command. Classes of its element: "instant" (no
// transition), "on" (opaque), "opening" (the fade-in's transition).
class Veil : public qstl::ui::Document {
 public:
  Veil();
  ~Veil() override;
  void show() override;
  bool handle_nav_command(Rml::Event& event, qstl::ui::NavCommand command) override;
  Rml::Element* element() const { return veil_; }
  void set_class(const char* name, bool on);

 private:
  Rml::Element* veil_ = nullptr;
};

// Records the running back end, connects the live change of "video.msaa"
// and the rebaseline of a back end choice that is already running, and
// puts the window back where a relaunch left it.
void init();
// Once per frame from the start-menu tick.
void tick();
int classify_change(const SettingBinding& binding);
void log_changes();
void begin_relaunch();
bool relaunch_started();
bool relaunch_pending();
int relaunch_state();
// After a relaunch: reopens the settings window over the start menu on its
// tab, row and scroll, and covers the window with the veil at once.
void resume_settings_window();
// Whether the variable waits for the relaunch that applies it (also
// "interface.liveBackground" while the launcher scene waits to apply it).
bool is_pending_var(const skellan::config::VarBase& var);
Veil* veil();

// The resume text: "tab=..;key=..;scroll=..;" (with an open settings
// window), then "max=1;" or "x=..;y=..;max=0;" (position only when known and
// windowed), then "t=" + the wall-clock time in ms.
std::string format_resume_text(const ResumeState& state, bool settings_open, bool fullscreen);

namespace testing {
// The restart the fade-out ends with (the real one never returns); the
// clock in ms (SDL's ticks); the wall clock in ms. Empty restores each.
void set_restart(std::function<void(int mode)> restart);
void set_clock_ms(std::function<uint64_t()> clock);
void set_wall_clock_ms(std::function<uint64_t()> clock);
// Where the window stands (x, y, whether known, maximised).
struct WindowPlacement {
  int32_t x = 0, y = 0;
  bool known = false;
  bool maximised = false;
};
void set_window_placement(std::function<WindowPlacement()> placement);
void set_resume_state(const ResumeState& state);
void set_pending(std::vector<const skellan::config::VarBase*> pending);
void reset();
}  // namespace testing

}  // namespace qstl::launcher::live
