/*
 * Brackets the creation of GPU objects with a WebGPU validation scope and waits for the verdict.
 * The constructor pushes the scope; ok() pops it once and waits up to ten seconds for on_popped to
 * fill an Outcome on its stack. The destructor calls ok() as well, so an unqueried scope is still
 * popped.
 */
#include "gfx/pass/error_scope.h"

#include <cstring>

#include "vesper/gpu/gpu.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {
namespace {

struct Outcome {
  bool done = false;
  bool error = false;
  std::string message;
};

void on_popped(WGPUPopErrorScopeStatus status, WGPUErrorType type, WGPUStringView message,
               void* userdata, void*) {
  auto* outcome = static_cast<Outcome*>(userdata);
  outcome->done = true;
  outcome->error = status != WGPUPopErrorScopeStatus_Success || type != WGPUErrorType_NoError;
  if (message.data != nullptr) {
    // WGPU_STRLEN marks a null-terminated string, whose length must be measured.
    outcome->message.assign(message.data, message.length == WGPU_STRLEN ? std::strlen(message.data)
                                                                        : message.length);
  }
}

}  // namespace

ErrorScope::ErrorScope() {
  if (gpu::device() == nullptr) return;
  wgpuDevicePushErrorScope(gpu::device(), WGPUErrorFilter_Validation);
  open_ = true;
}

ErrorScope::~ErrorScope() { ok(); }

bool ErrorScope::ok(std::string* message) {
  // Without a device, or on a second call, this reports success and leaves message untouched.
  if (!open_) return true;
  open_ = false;
  Outcome outcome;
  WGPUPopErrorScopeCallbackInfo callback{};
  callback.mode = WGPUCallbackMode_WaitAnyOnly;
  callback.callback = on_popped;
  callback.userdata1 = &outcome;
  WGPUFutureWaitInfo wait{wgpuDevicePopErrorScope(gpu::device(), callback), 0};
  wgpuInstanceWaitAny(gpu::instance(), 1, &wait, 10'000'000'000);
  if (message != nullptr) *message = outcome.message;
  return outcome.done && !outcome.error;
}

}  // namespace vesper::gfx
