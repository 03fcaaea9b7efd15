// The disc verification window: the running page with the amount read, the
// percentage and the time left, the cancel path, and the outcome page with
// the buttons that fit the outcome.
#include "qstl/ui/verify_disc_window.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "qstl/settings/settings.h"
#include "qstl/ui/elements.h"
#include "qstl/verify/verification.h"
#include "skellan/fs/fs.h"

namespace qstl::ui {
namespace {

// U+00A0: keeps the line's height while it shows nothing.
constexpr const char* kNoBreakSpace = "\u00a0";

// True from the window's constructor until close() or the destructor; open_verify_disc_window()
// returns false while it is set, so a second request is refused.
bool g_window_exists = false;

// Holds the optional replacement for start_verification_job(). The function starts out empty,
// which makes open_verify_disc_window() use the real job, and it is never destroyed, so no static
// destructor touches it at exit.
std::function<std::unique_ptr<VerificationJob>(std::string)>& job_starter() {
  static auto* starter = new std::function<std::unique_ptr<VerificationJob>(std::string)>();  // lives until exit
  return *starter;
}

// Adapts a disc::Verification to the interface the window polls once per update(). Progress and
// the cancel flag pass through the verification's shared progress record, so no event comes back
// from the worker.
class WorkerJob : public VerificationJob {
 public:
  explicit WorkerJob(std::unique_ptr<disc::Verification> verification) : verification_(std::move(verification)) {}
  ~WorkerJob() override;
  const std::string& path() const override { return verification_->path(); }
  uint64_t bytes_done() const override { return verification_->progress().bytes_hashed.load(); }
  uint64_t bytes_total() const override { return verification_->progress().total.load(); }
  bool done() const override { return verification_->done(); }
  uint32_t outcome() const override { return verification_->state(); }
  // Raises the flag and returns at once; the job still counts as running until done() says
  // otherwise.
  void request_cancel() override { verification_->progress().cancel.store(true); }
  bool cancel_requested() const override { return verification_->progress().cancel.load(); }

 private:
  std::unique_ptr<disc::Verification> verification_;
};

WorkerJob::~WorkerJob() = default;

// The four state classes here are the ones set_state() clears and sets. A new state needs a rule
// here and an entry in that loop.
constexpr const char* kStyle = R"(
modal-header icon.verify-state { font-size: 32dp; }
modal-header icon.verify-state.running { color: var(--color-info); }
modal-header icon.verify-state.verified { color: var(--color-success); }
modal-header icon.verify-state.mismatch { color: var(--color-warning); }
modal-header icon.verify-state.failed { color: var(--color-error); }
verification-progress { display: block; }
verification-progress small.eta { color: rgba(var(--color-text-rgb), 45%); }
)";

// The image's file name; the whole path when it has no usable one.
std::string shown_name(const std::string& path) {
  // A path with a scheme is shown whole, not cut down to its last part.
  if (skellan::fs::has_scheme(path)) return path;
  std::string name = skellan::fs::file_name_of(path);
  return name.empty() ? path : name;
}

}  // namespace

VerificationJob::~VerificationJob() = default;

std::unique_ptr<VerificationJob> start_verification_job(std::string path) {
  return std::make_unique<WorkerJob>(disc::start_verification(std::move(path)));
}

// Picks the unit from the raw byte count and rounds afterwards, so 1048575 bytes still reads "1024
// KiB". The decimals apply to MiB and GiB only: with 2 and 0, 1610612736 bytes gives "1.50 GiB"
// and 734003200 gives "700 MiB".
std::string format_size(uint64_t bytes, int gib_decimals, int mib_decimals) {
  constexpr double kKiB = 1024.0, kMiB = 1048576.0, kGiB = 1073741824.0;
  const double value = static_cast<double>(bytes);
  if (bytes < 1024) return fmt::format("{} B", bytes);
  if (bytes < 1048576) return fmt::format("{:.0f} KiB", value / kKiB);
  // fmt rejects a negative precision, hence the floor of zero.
  if (bytes < 1073741824) return fmt::format("{:.{}f} MiB", value / kMiB, std::max(mib_decimals, 0));
  return fmt::format("{:.{}f} GiB", value / kGiB, std::max(gib_decimals, 0));
}

VerifyDiscWindow::VerifyDiscWindow(std::unique_ptr<VerificationJob> job, std::function<void(uint32_t)> on_done)
    : WindowSmall("modal"), on_done_(std::move(on_done)), job_(std::move(job)) {
  // Base for the time estimate in update_progress(). The job is already running here, so the time
  // spent opening the image counts as elapsed.
  started_at_ = now_ns();
  g_window_exists = true;
  add_style_text(kStyle);
  if (dialog() == nullptr) return;
  if (window_element() != nullptr) window_element()->SetClass("modal", true);
  Rml::Element* header = append_element(dialog(), "modal-header");
  title_ = append_element(header, "modal-title");
  icon_ = append_element(header, "icon");
  icon_->SetClass("verify-state", true);
  icon_->SetAttribute("aria-hidden", "true");
  body_ = append_element(dialog(), "modal-body");
  actions_ = append_element(dialog(), "modal-actions");
  // Has to come last: it fills title_, icon_, body_ and actions_, which the lines above create.
  show_running();
}

VerifyDiscWindow::~VerifyDiscWindow() {
  g_window_exists = false;
  // The buttons hold pointers to elements of this window, so they go before the base class is torn
  // down.
  buttons_.clear();
  // The job's destructor asks the worker to stop and waits for it.
  job_.reset();
}

void VerifyDiscWindow::set_state(const std::string& title, const std::string& state_class, const std::string& icon) {
  set_text(title_, title);
  // Clears every state first, so the running colour does not stay on the icon next to the
  // outcome's.
  for (const char* name : {"running", "verified", "mismatch", "failed"}) icon_->SetClass(name, false);
  icon_->SetClass(state_class, true);
  set_text(icon_, icon_glyph(icon));
}

// The returned pointer belongs to buttons_ and dangles once that is cleared, which is why update()
// resets cancel_button_ before finish(). The order of calls is also the order for left and right,
// and for the default focus.
Button* VerifyDiscWindow::add_action(const std::string& label, std::function<void()> callback) {
  auto button = std::make_unique<Button>(actions_, label);
  button->element()->SetClass("modal-btn", true);
  button->on_pressed(std::move(callback));
  buttons_.push_back(std::move(button));
  return buttons_.back().get();
}

void VerifyDiscWindow::show_running() {
  set_state("Verifying disc", "running", "schedule");
  Rml::Element* progress = append_element(body_, "verification-progress");
  append_element_with_text(progress, "file-path", shown_name(job_ ? job_->path() : std::string()));
  progress_ = append_element(progress, "progress");
  progress_->SetClass("info", true);
  progress_->SetAttribute("value", "0");
  progress_text_ = append_element(progress, "small");
  eta_text_ = append_element_with_text(progress, "small", kNoBreakSpace);
  eta_text_->SetClass("eta", true);
  cancel_button_ = add_action("Cancel", [this] { cancel(); });
  // Fills in the texts now, so the page is not blank until the first update().
  update_progress();
}

void VerifyDiscWindow::update_progress() {
  // After a cancel request the "Stopping..." text has to stay, so progress is no longer written.
  if (!job_ || job_->cancel_requested()) return;
  const uint64_t total = job_->bytes_total();
  // The total stays zero until the size is known; returning here also keeps the division below
  // from dividing by zero.
  if (total == 0) {
    set_text(progress_text_, "Opening the disc image...");
    set_text(eta_text_, kNoBreakSpace);
    return;
  }
  const uint64_t done = job_->bytes_done();
  const float fraction = std::min(1.0f, static_cast<float>(done) / static_cast<float>(total));
  // Truncates, so 99.9% still reads 99%.
  const int percent = static_cast<int>(fraction * 100.0f);
  // Texts and estimate change only when the whole percentage does, which avoids rebuilding them on
  // each update.
  if (percent == last_percent_) return;
  last_percent_ = percent;
  progress_->SetAttribute("value", fmt::format("{}", fraction));
  set_text(progress_text_, fmt::format("{} of {}  \u00b7  {}%", format_size(done, 2, 0), format_size(total, 2, 0),
                                       percent));
  const double elapsed = static_cast<double>(now_ns() - started_at_) / 1e9;
  // Too little has been read for a usable rate, so the estimate line keeps its blank until 3% and
  // two seconds have passed.
  if (done == 0 || percent < 3 || elapsed < 2.0) return;
  // Assumes the average rate so far holds: 30 seconds for 1 GiB of 4 GiB gives 30 * 3 / 1 = 90
  // seconds, shown as 2 minutes. The min() keeps the unsigned subtraction from wrapping when done
  // exceeds total.
  const double remaining = elapsed * static_cast<double>(total - std::min(done, total)) / static_cast<double>(done);
  if (remaining < 10.0) {
    set_text(eta_text_, "Almost done");
  } else if (remaining < 90.0) {
    // Rounds to the nearest 5 seconds: 47 / 5 + 0.5 = 9.9, cut to 9, shows 45.
    set_text(eta_text_, fmt::format("About {} seconds left", static_cast<int>(remaining / 5.0 + 0.5) * 5));
  } else {
    set_text(eta_text_, fmt::format("About {} minutes left", static_cast<long long>(remaining / 60.0 + 0.5)));
  }
}

// Only asks the worker to stop. The window stays open until update() sees the job done, and if the
// worker finished with another outcome first, that outcome's page is shown. Repeated calls do
// nothing.
void VerifyDiscWindow::cancel() {
  if (!job_ || job_->cancel_requested()) return;
  job_->request_cancel();
  if (cancel_button_ != nullptr) {
    cancel_button_->set_label("Canceling...");
    // Blocks further presses and, through Component::set_disabled(), drops the focus if the button
    // held it.
    cancel_button_->set_disabled(true);
  }
  set_text(progress_text_, "Stopping...");
  set_text(eta_text_, kNoBreakSpace);
}

// Reached from button callbacks and from update(); closed_ makes later calls harmless no-ops.
// update() goes on using buttons_ and the base class after this returns, so hide() must leave the
// object alive.
void VerifyDiscWindow::close() {
  if (closed_) return;
  closed_ = true;
  g_window_exists = false;
  play_sound(7);
  hide(true);
  apply_top_document_state();
}

// Swaps the running page for the outcome page. It destroys the existing buttons, so it must not be
// called from a button's callback; update() calls it after the job is gone.
void VerifyDiscWindow::finish(uint32_t outcome, const std::string& path) {
  buttons_.clear();
  remove_children(body_);
  remove_children(actions_);
  // These elements were just removed with the body's children. update_progress() will not touch
  // them, because job_ is already null.
  progress_ = progress_text_ = eta_text_ = nullptr;
  append_element_with_text(body_, "p", std::string(disc::verification_message(outcome)));
  if (outcome == disc::kVerifyGood) {
    set_state("Disc verified", "verified", "check_circle");
    play_sound(11);
    add_action("Done", [this] { close(); });
  } else if (outcome == disc::kVerifyMismatch) {
    set_state("Disc doesn't match", "mismatch", "warning");
    play_sound(13);
    // Added first, so focus_default() lands on it and accepting a mismatch takes a deliberate move
    // to the other button.
    add_action("Close", [this] { close(); });
    // The path is captured by value because the job that held it no longer exists.
    add_action("Continue anyway", [this, path] {
      // on_done_ has already received the mismatch outcome by now; accepting it is only recorded,
      // not reported through the callback.
      disc::record_verification(path, disc::kOutcomeMismatchAccepted);
      close();
    });
  } else {
    // Takes any outcome other than good and mismatch; a cancelled one never gets here, since
    // update() closes the window instead.
    set_state("Couldn't verify disc", "failed", "warning");
    play_sound(13);
    add_action("OK", [this] { close(); });
  }
  focus_default();
}

void VerifyDiscWindow::update() {
  if (job_ && job_->done()) {
    // Outcome and path are copied out first, because path() returns a reference into the job that
    // is released next.
    const uint32_t outcome = job_->outcome();
    const std::string path = job_->path();
    job_.reset();
    cancel_button_ = nullptr;
    // Recorded before the callback, so on_done_ can already rely on the stored result.
    if (outcome == disc::kVerifyGood) disc::record_verification(path, disc::kOutcomeVerified);
    // Runs for every outcome, cancellation included, and before the page changes.
    if (on_done_) on_done_(outcome);
    if (outcome == disc::kVerifyCancelled) {
      close();
    } else {
      finish(outcome, path);
    }
  } else if (job_) {
    update_progress();
  }
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->refresh();
  WindowSmall::update();
}

// Disabled buttons refuse the focus and are passed over; with Cancel pressed and disabled this
// returns false.
bool VerifyDiscWindow::focus_default() {
  for (auto& button : buttons_) {
    if (button->focus()) return true;
  }
  return false;
}

bool VerifyDiscWindow::handle_nav_command(Rml::Event&, NavCommand command) {
  switch (command) {
    case NavCommand::close:
    case NavCommand::menu:
      // While a job exists, leaving means cancelling it; the window then closes through update().
      if (job_) {
        cancel();
      } else {
        close();
      }
      return true;
    case NavCommand::left:
    case NavCommand::right: {
      const Rml::Element* focus = context() != nullptr ? context()->GetFocusElement() : nullptr;
      // Stays -1 when no button has the focus. The at >= 0 test below is needed because a move
      // right from -1 would otherwise pick button 0.
      int at = -1;
      for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->contains(focus)) at = static_cast<int>(i);
      }
      const int next = at + (command == NavCommand::right ? 1 : -1);
      if (at >= 0 && next >= 0 && next < static_cast<int>(buttons_.size()) &&
          buttons_[static_cast<size_t>(next)]->focus()) {
        play_sound(9);
      }
      // Left and right are consumed even at the ends, so they never move the focus outside the
      // window.
      return true;
    }
    default:
      return false;
  }
}

// Returns false, without calling on_done, when a window exists, no path is given or configured, or
// the starter yields no job.
bool open_verify_disc_window(std::string path, std::function<void(uint32_t)> on_done) {
  if (g_window_exists) return false;
  if (path.empty()) path = qstl::settings().backend.discPath.get();
  if (path.empty()) return false;
  std::unique_ptr<VerificationJob> job =
      job_starter() ? job_starter()(std::move(path)) : start_verification_job(std::move(path));
  if (!job) return false;
  auto window = std::make_unique<VerifyDiscWindow>(std::move(job), std::move(on_done));
  play_sound(6);
  // The window covers the document below, which resumes when it closes.
  Document* below = top_interactive_document();
  Document* pushed = push_document(std::move(window), true, false);
  if (below != nullptr && below != pushed) below->suspend();
  if (Document* top = top_interactive_document()) top->focus_default();
  return true;
}

// Already false once close() has run, even if the window object is still alive.
bool verify_disc_window_exists() { return g_window_exists; }

namespace verify_testing {
// Takes effect at the next open; an empty function restores the real job.
void set_job_starter(std::function<std::unique_ptr<VerificationJob>(std::string)> starter) {
  job_starter() = std::move(starter);
}
}  // namespace verify_testing

}  // namespace qstl::ui
