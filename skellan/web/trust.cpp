// File: skellan/web/trust.cpp
#include "skellan/web/trust.h"

#include <mutex>

namespace skellan::web {
namespace {

struct Trust {
  std::mutex mutex;
  std::string file;  // guarded by mutex
};

Trust& trust() {
  static Trust* instance = new Trust;  // never destroyed: read by late connections
  return *instance;
}

}  // namespace

void set_extra_trust_anchors_file(std::string path) {
  std::lock_guard lock(trust().mutex);
  trust().file = std::move(path);
}

std::string extra_trust_anchors_file() {
  std::lock_guard lock(trust().mutex);
  return trust().file;
}

}  // namespace skellan::web
