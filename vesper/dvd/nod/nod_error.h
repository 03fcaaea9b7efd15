// Errors of the disc-image layer: the exception its internals throw and the
// per-thread message that nod_error_message() returns.
#pragma once

#include <stdexcept>
#include <string>

#include "vesper/dvd/nod.h"

namespace vesper::dvd::nod {

// Thrown inside the layer; the C entry points catch it, store the message
// for the calling thread and return the code.
class NodError : public std::runtime_error {
 public:
  NodError(NodResult code, const std::string& message) : std::runtime_error(message), code_(code) {}
  NodResult code() const { return code_; }

 private:
  NodResult code_;
};

[[noreturn]] void fail(NodResult code, const std::string& message);
[[noreturn]] void fail_format(const std::string& message);
// A checksum the container carries does not match the bytes read: a read
// error (code 1), since the image no longer holds what was written.
[[noreturn]] void fail_checksum(const std::string& message);

// Stores message as the calling thread's last failure and returns code.
NodResult set_error(NodResult code, const std::string& message);
const char* last_error();

}  // namespace vesper::dvd::nod
