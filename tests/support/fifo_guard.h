// A named pipe (FIFO) standing where a file is expected, and a watchdog
// that keeps a reader stuck in its open from hanging the test: after a
// grace time it opens the writing end once and closes it, so the blocked
// open returns (and reads nothing). The test then fails on
// unblocked_a_reader() instead of never ending.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace test_support {

class FifoGuard {
 public:
  // Creates the FIFO at `path` (which must not exist).
  explicit FifoGuard(std::filesystem::path path,
                     std::chrono::milliseconds grace = std::chrono::milliseconds(1500));
  // Stops the watchdog; the FIFO stays (the scratch folder removes it).
  ~FifoGuard();
  FifoGuard(const FifoGuard&) = delete;
  FifoGuard& operator=(const FifoGuard&) = delete;

  bool created() const { return created_; }
  // Stops the watchdog and tells whether it found a reader waiting in the
  // open of the FIFO (or reading it) after the grace time.
  bool unblocked_a_reader();

 private:
  void watch(std::chrono::milliseconds grace);

  std::filesystem::path path_;
  bool created_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<bool> unblocked_{false};
  std::thread watchdog_;
};

}  // namespace test_support
