// The start menu's update pill: it shows the release check's outcome under
// the menu ("checking" a little after the intro, "available" with the new
// version, "failed" fading after a while) and opens the release page when
// pressed.
#include <string>

#include <fmt/format.h>

#include "qstl/ui/elements.h"
#include "qstl/ui/prelaunch.h"
#include "qstl/ui/ui.h"
#include "qstl/update/update.h"

namespace qstl::ui {
namespace {

// "checking" waits this long after the later of the intro's own delay and
// the check's start, so a quick answer never flashes the beads.
constexpr double kCheckingIntroDelay = 1.02;
constexpr double kCheckingShowAfter = 0.8;
// A failure stays bright this long, then fades.
constexpr double kFailedFadeAfter = 6.0;

double seconds(uint64_t ns) { return static_cast<double>(ns) * 1e-9; }

}  // namespace

void Prelaunch::update_pill_state() {
  Rml::Element* status = get("update-status");
  if (status == nullptr) return;
  const double now = seconds(now_ns());
  const qstl::update::State state = qstl::update::state();
  if (state == qstl::update::State::checking) {
    if (checking_since_ <= 0) checking_since_ = now;
    if (intro_done_) {
      const double intro_delay = seconds(intro_start_ns_) + kCheckingIntroDelay;
      const double since = intro_delay > checking_since_ ? intro_delay : checking_since_;
      if (now - since >= kCheckingShowAfter && !status->HasAttribute("state")) {
        status->SetAttribute("state", "checking");
      }
    }
  } else {
    checking_since_ = 0;
  }
  const int64_t generation = qstl::update::change_count();
  if (generation != update_generation_seen_) {
    update_generation_seen_ = generation;
    switch (state) {
      case qstl::update::State::idle:
      case qstl::update::State::up_to_date:
      case qstl::update::State::not_found:
        status->RemoveAttribute("state");
        break;
      case qstl::update::State::checking:
        // A new check hides the last outcome; its own look follows after
        // the delay above.
        status->RemoveAttribute("state");
        status->SetClass("faded", false);
        break;
      case qstl::update::State::available:
        status->SetAttribute("state", "available");
        set_text(get("update-pill-label"), fmt::format("Update available: v{}", qstl::update::latest_version()));
        break;
      case qstl::update::State::failed:
        status->SetAttribute("state", "failed");
        status->SetClass("faded", false);
        update_failed_at_ = now;
        break;
    }
  }
  if (status->GetAttribute("state") == "failed" && !status->IsClassSet("faded") &&
      now - update_failed_at_ > kFailedFadeAfter) {
    status->SetClass("faded", true);
  }
}

void Prelaunch::press_update_pill() {
  if (consume_press()) return;
  qstl::update::open_release_page();
}

}  // namespace qstl::ui
