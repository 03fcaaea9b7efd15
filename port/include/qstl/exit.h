// The one orderly exit path of a running program.
#pragma once

namespace qstl {

// Ends the process: the harness's end-of-run step and exit status, the
// totals line, then stops the emulated OS, the audio output, the disc
// image and the graphics runtime, flushes every stream and exits at once
// (no static destructors, no exit handlers). Never returns.
[[noreturn]] void exit_orderly();

// Stops the emulated OS, the audio output and the disc image, in that
// order: the part of ending the process that the exit and the restart
// share.
void stop_emulation();

}  // namespace qstl
