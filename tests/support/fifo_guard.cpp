// The FIFO watchdog of fifo_guard.h.
#include "support/fifo_guard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

FifoGuard::FifoGuard(std::filesystem::path path, std::chrono::milliseconds grace)
    : path_(std::move(path)) {
  created_ = ::mkfifo(path_.c_str(), 0600) == 0;
  if (created_) watchdog_ = std::thread([this, grace] { watch(grace); });
}

FifoGuard::~FifoGuard() {
  stop_ = true;
  if (watchdog_.joinable()) watchdog_.join();
}

bool FifoGuard::unblocked_a_reader() {
  stop_ = true;
  if (watchdog_.joinable()) watchdog_.join();
  return unblocked_;
}

void FifoGuard::watch(std::chrono::milliseconds grace) {
  const auto start = std::chrono::steady_clock::now();
  while (!stop_) {
    // A watchdog, not a test clock: it only acts when the code under test
    // is stuck, and polls in small steps so that stopping it is quick.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (std::chrono::steady_clock::now() - start < grace) continue;
    // Opening the writing end without blocking succeeds only while some
    // reader has the FIFO open.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      unblocked_ = true;
      ::close(fd);
    }
  }
}

}  // namespace test_support
