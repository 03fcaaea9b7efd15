// File: qstl/verify/verification.h
//
// A verification running on its own worker thread, the texts shown for its
// states, and the remembered outcome: `backend.discVerification` with
// `backend.discFingerprint`, the image's size and modification time, so an
// image already verified is not hashed again while it stays unchanged.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "qstl/verify/disc_check.h"

namespace qstl::disc {

enum : std::uint32_t {
  kVerifyRunning = 0,
  kVerifyGood = 1,
  kVerifyMismatch = 2,
  kVerifyCancelled = 3,
  kVerifyNotSupported = 4,  // not the supported release
  kVerifyFailed = 5,        // unreadable or another failure
};

// One running verification, owned by the window that started it. The worker
// is the only writer of progress, state and done and sets done last; the
// owner polls done (or waits for it), reads progress, and may set
// progress.cancel. Destroying the record cancels and joins the worker.
class Verification {
 public:
  // Starts the worker on path with the given table and layer, which must
  // outlive the record.
  Verification(std::string path, const Reference& reference, const DiscLibrary& library);
  ~Verification();
  Verification(const Verification&) = delete;
  Verification& operator=(const Verification&) = delete;

  const std::string& path() const { return path_; }
  Progress& progress() { return progress_; }
  const Progress& progress() const { return progress_; }
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Blocks until done is set.
  void wait() const;
  // The result; meaningful once done() is true, kVerifyRunning before.
  std::uint32_t state() const { return state_.load(std::memory_order_acquire); }

 private:
  void run(const Reference& reference, const DiscLibrary& library);

  std::string path_;
  Progress progress_;
  std::atomic<std::uint32_t> state_{kVerifyRunning};
  std::atomic<bool> done_{false};
  std::jthread worker_;  // last: started after every field it touches
};

// Starts verifying path against the program's table with the real layer.
std::unique_ptr<Verification> start_verification(std::string path);

// The text shown for a state; empty for an unknown one.
std::string_view verification_message(std::uint32_t state);

// "{size}:{mtime seconds}" of the file; empty for an empty path or a file
// whose status cannot be read.
std::string fingerprint(std::string_view path);

// Outcomes remembered in `backend.discVerification`.
enum : std::uint8_t {
  kOutcomeNotVerified = 0,
  kOutcomeVerified = 1,
  kOutcomeMismatchAccepted = 2,
};

// The remembered outcome when it belongs to path as the file is now, else 0.
std::uint8_t stored_verification(std::string_view path);
// True when an outcome is remembered but no longer matches path.
bool stored_result_stale(std::string_view path);
// Remembers outcome with path's fingerprint; an outcome whose file cannot
// be fingerprinted (or an unknown outcome) is stored as 0. Main thread.
void record_verification(std::string_view path, std::uint8_t outcome);
// Forgets the remembered outcome (when the disc path changes). Main thread.
void clear_verification();

// "Not verified", "Verified", "Doesn't match the known good copy"; empty
// for an unknown outcome.
std::string_view verification_name(std::uint8_t outcome);

}  // namespace qstl::disc
