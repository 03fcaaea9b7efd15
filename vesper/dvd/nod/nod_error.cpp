// Per-thread failure text of the disc-image layer.
#include "dvd/nod/nod_error.h"

namespace vesper::dvd::nod {
namespace {

// Holds each thread's last failure text: the C entry points store it through set_error, and
// last_error hands out a pointer into the string, which the next set_error on that thread can
// invalidate.
thread_local std::string t_message;

}  // namespace

void fail(NodResult code, const std::string& message) {
  throw NodError(code, message);
}

void fail_format(const std::string& message) {
  throw NodError(NOD_RESULT_FORMAT, message);
}

void fail_checksum(const std::string& message) {
  throw NodError(NOD_RESULT_IO, message);
}

NodResult set_error(NodResult code, const std::string& message) {
  t_message = message;
  return code;
}

const char* last_error() {
  return t_message.c_str();
}

}  // namespace vesper::dvd::nod
