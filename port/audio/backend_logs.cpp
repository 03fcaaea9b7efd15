#include "audio/backend_logs.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace qstl::audio {
namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

void drop_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// ALSA takes a process-wide handler for its messages. The library stays
// loaded so the handler holds when SDL opens it in turn (the same copy).
void quiet_alsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  auto set_handler = reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set_handler != nullptr) set_handler(drop_alsa_message);
}

// PipeWire logs warnings and errors unless told a level; a level the user
// set is kept.
void quiet_pipewire() { setenv("PIPEWIRE_DEBUG", "0", 0); }

}  // namespace

void quiet_backend_logs() {
  static std::once_flag once;
  std::call_once(once, [] {
    quiet_alsa();
    quiet_pipewire();
  });
}

}  // namespace qstl::audio
