// The disc verification window: checks the chosen disc image on a worker
// with progress, an estimate of the time left and cancelling, then shows
// the outcome and remembers a verified disc (or a mismatch the user
// accepts) with the file's fingerprint. One window at a time. Also the
// byte-count text the saves and mods windows share. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qstl/ui/window.h"

namespace qstl::ui {

// A byte count in binary units: "512 B", "40 KiB", then MiB and GiB with
// the given numbers of decimals.
std::string format_size(uint64_t bytes, int gib_decimals, int mib_decimals);

// The window's view of a running verification (the worker's counters, its
// done flag and outcome, and the cancel request). Destroying it stops and
// joins the worker.
class VerificationJob {
 public:
  virtual ~VerificationJob();
  virtual const std::string& path() const = 0;
  virtual uint64_t bytes_done() const = 0;
  // 0 until the image is open.
  virtual uint64_t bytes_total() const = 0;
  virtual bool done() const = 0;
  // One of the qstl::disc::kVerify* outcomes; meaningful once done.
  virtual uint32_t outcome() const = 0;
  virtual void request_cancel() = 0;
  virtual bool cancel_requested() const = 0;
};

// Starts the real worker on the path.
std::unique_ptr<VerificationJob> start_verification_job(std::string path);

class VerifyDiscWindow : public WindowSmall {
 public:
  VerifyDiscWindow(std::unique_ptr<VerificationJob> job, std::function<void(uint32_t)> on_done);
  ~VerifyDiscWindow() override;

  void update() override;
  bool focus_default() override;
  bool handle_nav_command(Rml::Event& event, NavCommand command) override;
  // Asks the worker to stop; the window closes once it answers.
  void cancel() override;

  Rml::Element* title_element() const { return title_; }
  Rml::Element* icon_element() const { return icon_; }
  Rml::Element* body() const { return body_; }
  Rml::Element* progress_element() const { return progress_; }
  Rml::Element* progress_text() const { return progress_text_; }
  Rml::Element* eta_text() const { return eta_text_; }
  const std::vector<std::unique_ptr<Button>>& buttons() const { return buttons_; }
  bool running() const { return job_ != nullptr; }
  bool closed() const { return closed_; }

 private:
  void show_running();
  void finish(uint32_t outcome, const std::string& path);
  void set_state(const std::string& title, const std::string& state_class, const std::string& icon);
  Button* add_action(const std::string& label, std::function<void()> callback);
  void update_progress();
  void close();

  std::function<void(uint32_t)> on_done_;
  std::unique_ptr<VerificationJob> job_;
  uint64_t started_at_ = 0;
  Rml::Element* title_ = nullptr;
  Rml::Element* icon_ = nullptr;
  Rml::Element* body_ = nullptr;
  Rml::Element* actions_ = nullptr;
  Rml::Element* progress_ = nullptr;
  Rml::Element* progress_text_ = nullptr;
  Rml::Element* eta_text_ = nullptr;
  Button* cancel_button_ = nullptr;
  std::vector<std::unique_ptr<Button>> buttons_;
  int last_percent_ = -1;
  bool closed_ = false;
};

// Opens the window on the path ("backend.discPath" when empty); false when
// a verification window exists or no disc is chosen.
bool open_verify_disc_window(std::string path, std::function<void(uint32_t)> on_done);
// Whether a verification window exists.
bool verify_disc_window_exists();

namespace verify_testing {
// Replaces how the window starts its worker; empty restores the real one.
void set_job_starter(std::function<std::unique_ptr<VerificationJob>(std::string)> starter);
}  // namespace verify_testing

}  // namespace qstl::ui
