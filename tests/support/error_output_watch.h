// Waiting on a line a running program writes to standard error: for steps
// of a window test that go on once the program says a thing has happened.
// run_process reads standard error while ProcessOptions::while_output_held
// runs too, so a test can wait from there.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace test_support {

class ErrorOutputWatch {
 public:
  // The value for ProcessOptions::on_error_output.
  std::function<void(const std::string& err)> callback();
  // Whether `text` has shown within `seconds` (any thread); false when the
  // time passes first, a guard against a program that hangs.
  bool wait_for(const std::string& text, int seconds);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string err_;
};

}  // namespace test_support
