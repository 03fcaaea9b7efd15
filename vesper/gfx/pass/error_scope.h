// Captures the WebGPU errors of the objects created in its scope, so that a
// pipeline the device refuses comes back as "refused" (Dawn hands out an
// error object, not null) instead of reaching the uncaptured-error
// callback. Render worker or start-up thread; error scopes are per thread.
#pragma once

#include <string>

namespace vesper::gfx {

class ErrorScope {
 public:
  ErrorScope();
  ~ErrorScope();
  ErrorScope(const ErrorScope&) = delete;
  ErrorScope& operator=(const ErrorScope&) = delete;
  // Ends the scope (once): true when nothing failed; else the message.
  bool ok(std::string* message = nullptr);

 private:
  bool open_ = false;
};

}  // namespace vesper::gfx
