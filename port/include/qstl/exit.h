// The one orderly exit path of a running program.
#pragma once

namespace qstl {

// Ends the process: the harness's end-of-run step and exit status, the
// totals line, then stops the emulated OS, the audio output, the disc
// image and the graphics runtime, flushes every stream and exits at once
// (no static destructors, no exit handlers). Never returns.
[[noreturn]] void exit_orderly();

}  // namespace qstl
