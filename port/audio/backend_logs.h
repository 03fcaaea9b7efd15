// The system sound libraries SDL opens print their own diagnostics on
// standard error while it looks for a device (ALSA's "cannot find card",
// PipeWire's missing client configuration). Where there is no device the
// program says so once itself, so those are kept off the terminal.
#pragma once

namespace qstl::audio {

// Call before the audio subsystem starts; does nothing after the first call.
void quiet_backend_logs();

}  // namespace qstl::audio
