// File: verify/verification.cpp
//
// The verification worker and the texts of its states.

#include "qstl/verify/verification.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <utility>

namespace qstl::disc {
namespace {

// The fallback stands in for an empty message, so the line on standard error still gives a reason.
void report(const std::string& path, const std::string& message, const char* fallback) {
  std::fprintf(stderr, "qstl: disc verification of '%s': %s\n", path.c_str(),
               message.empty() ? fallback : message.c_str());
}

// Whether standard output takes a short line without waiting: a full pipe
// nobody reads would hold the worker, and with it the outcome the window
// waits for, for as long as it stays full.
bool standard_output_ready() {
  // A timeout of 0 makes poll return at once. The POLLOUT test matters because poll also returns 1
  // when it has nothing but an error or hang-up to report.
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0;
}

// How fast the image was read: on standard output, as information, and
// left out when standard output would make the worker wait.
void report_rate(const std::string& path, std::uint64_t bytes, std::chrono::steady_clock::duration elapsed) {
  // Nothing hashed or no measurable time gives no rate, and the early return also keeps the
  // division below from seeing zero.
  const double seconds = std::chrono::duration<double>(elapsed).count();
  if (bytes == 0 || seconds <= 0) return;
  // The stream lock is held from the readiness test to the flush, so another thread's stdio output
  // can't fill the pipe in between. The lock is recursive, so printf may take it again.
  flockfile(stdout);
  if (standard_output_ready()) {
    // A megabyte here is 1,000,000 bytes: 500,000,000 bytes in 2.5 s print as 500.0 MB, 2.50 s and
    // 200 MB/s.
    std::printf("qstl: disc verification of '%s' read %.1f MB in %.2f s (%.0f MB/s)\n", path.c_str(),
                static_cast<double>(bytes) / 1e6, seconds, static_cast<double>(bytes) / 1e6 / seconds);
    std::fflush(stdout);
  }
  funlockfile(stdout);
}

}  // namespace

// The worker starts in the constructor body, once path_ is in place. It holds the reference table
// and the library by reference, so both must outlive this object.
Verification::Verification(std::string path, const Reference& reference,
                           const DiscLibrary& library)
    : path_(std::move(path)) {
  worker_ = std::jthread([this, &reference, &library] { run(reference, library); });
}

// Asks the check to stop, then blocks until run has returned. The flag must be set before the
// join, or destruction would wait for the whole image to be read.
Verification::~Verification() {
  progress_.cancel.store(true, std::memory_order_release);
  if (worker_.joinable()) worker_.join();
}

// Returns at once when the worker has finished. The acquire pairs with the release in run, so the
// final state is visible afterwards.
void Verification::wait() const { done_.wait(false, std::memory_order_acquire); }

// Body of the worker thread: turns the check's code into one final state and publishes it once.
// Exceptions are caught here because one that left the thread function would end the program.
void Verification::run(const Reference& reference, const DiscLibrary& library) {
  std::uint32_t state = kVerifyFailed;
  const auto started = std::chrono::steady_clock::now();
  try {
    const DiscCheck check = verify_file(path_, reference, &progress_, library);
    report_rate(path_, progress_.bytes_hashed.load(std::memory_order_acquire),
                std::chrono::steady_clock::now() - started);
    switch (check.code) {
      case kCheckMatch:
        state = kVerifyGood;
        break;
      case kCheckCancelled:
        state = kVerifyCancelled;
        break;
      case kCheckDigestDiffers:
        state = kVerifyMismatch;
        report(path_, check.message, "XXH3-128 differs from the ZTKE99 reference");
        break;
      case kCheckUnknownGame:
      case kCheckOtherRelease:
        state = kVerifyNotSupported;
        report(path_, check.message, "failed");
        break;
      default:
        state = kVerifyFailed;
        report(path_, check.message, "failed");
        break;
    }
  } catch (const std::exception& error) {
    if (error.what() != nullptr && error.what()[0] != '\0') {
      std::fprintf(stderr, "qstl: disc verification of '%s' threw: %s\n", path_.c_str(),
                   error.what());
    } else {
      std::fprintf(stderr, "qstl: disc verification of '%s' threw\n", path_.c_str());
    }
    state = kVerifyFailed;
  } catch (...) {
    std::fprintf(stderr, "qstl: disc verification of '%s' threw\n", path_.c_str());
    state = kVerifyFailed;
  }
  // A cancel request can arrive as the check ends. Good and mismatch are completed results and
  // stand; a failure or an unsupported disc seen after the request is reported as cancelled.
  if (progress_.cancel.load(std::memory_order_acquire) && state != kVerifyGood &&
      state != kVerifyMismatch) {
    state = kVerifyCancelled;
  }
  // The state goes out before done_, so a thread released from wait() reads the final value. The
  // notify is needed to wake threads already blocked there.
  state_.store(state, std::memory_order_release);
  done_.store(true, std::memory_order_release);
  done_.notify_all();
}

std::unique_ptr<Verification> start_verification(std::string path) {
  return std::make_unique<Verification>(std::move(path), reference(), disc_library_ops());
}

std::string_view verification_message(std::uint32_t state) {
  switch (state) {
    case kVerifyRunning:
      return "Checking the disc image...";
    case kVerifyGood:
      return "This is a good copy of Tufflet 2 (USA). Every byte matches the known good dump.";
    case kVerifyMismatch:
      return "This disc image doesn't match the known good copy of Tufflet 2 (USA). It may be "
             "damaged or modified. You can keep playing, but crashes may be caused by the image "
             "rather than by the port.";
    case kVerifyCancelled:
      return "Verification was cancelled. Nothing was changed.";
    case kVerifyNotSupported:
      return "This is not the North American Tufflet 2 disc (ZTKE99).";
    case kVerifyFailed:
      return "The disc image couldn't be read to the end. Check that the file is complete and "
             "still in place.";
    default:
      return {};
  }
}

}  // namespace qstl::disc
