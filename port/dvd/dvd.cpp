// The port's disc calls over vesper's disc drive.
#include "qstl/dvd/dvd.h"

#include <cstdio>
#include <cstdlib>

namespace qstl::dvd {
namespace {

// QSTL_DISC_DELAY_US, a test aid: every disc command waits that many
// microseconds (whole numbers up to one second; anything else is ignored).
uint32_t command_delay_from_env() {
  const char* text = std::getenv("QSTL_DISC_DELAY_US");
  if (text == nullptr || text[0] < '0' || text[0] > '9') return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || value > 1'000'000) return 0;
  return static_cast<uint32_t>(value);
}

}  // namespace

bool open_image(const char* path) {
  vesper::dvd::set_command_delay_us(command_delay_from_env());
  return vesper::dvd::initialize(path);
}

void close_image() {
  vesper::dvd::shutdown();
  // With the delay on, the run says how many commands it slowed, so a test
  // sees that the delay took effect without timing the run.
  if (const uint32_t delay = vesper::dvd::command_delay_us(); delay != 0) {
    std::fprintf(stderr, "qstl: test aid: %u disc commands waited %u us each\n",
                 vesper::dvd::delayed_command_count(), delay);
  }
}

const char* strip_to_last_double_slash(const char* path) {
  if (path == nullptr) {
    return nullptr;
  }
  const char* result = path;
  for (const char* p = path; *p != '\0';) {
    if (*p != '/') {
      ++p;
      continue;
    }
    const char* run = p;
    while (*p == '/') {
      ++p;
    }
    if (p - run >= 2) {
      result = p - 1;  // the run's last "/"
    }
  }
  return result;
}

int32_t path_to_entry(const char* path) {
  return vesper::dvd::convert_path_to_entry(strip_to_last_double_slash(path));
}

bool open(const char* path, vesper::dvd::FileInfo* file) {
  return vesper::dvd::open(strip_to_last_double_slash(path), file);
}

bool open_dir(const char* path, vesper::dvd::Dir* dir) {
  return vesper::dvd::open_dir(strip_to_last_double_slash(path), dir);
}

bool change_dir(const char* path) {
  return vesper::dvd::change_dir(strip_to_last_double_slash(path));
}

}  // namespace qstl::dvd
