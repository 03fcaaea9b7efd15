/*
 * Passes the latest standard error text from the thread that reads it to a waiting test, under one
 * mutex; text that arrived before the wait counts at once.
 */
#include "support/error_output_watch.h"

#include <chrono>

namespace test_support {

std::function<void(const std::string& err)> ErrorOutputWatch::callback() {
  // Captures this, so the watch must outlive the callback.
  return [this](const std::string& err) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      err_ = err;
    }
    changed_.notify_all();
  };
}

bool ErrorOutputWatch::wait_for(const std::string& text, int seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] { return err_.find(text) != std::string::npos; });
}

}  // namespace test_support
