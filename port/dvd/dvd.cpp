// The port's disc calls over vesper's disc drive.
#include "qstl/dvd/dvd.h"

namespace qstl::dvd {

bool open_image(const char* path) {
  return vesper::dvd::initialize(path);
}

void close_image() {
  vesper::dvd::shutdown();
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
