// File: qstl/runtime/game_video.h
//
// What the game's render-mode choice leaves with the port: the progressive
// output flag it reads back, the 60 Hz PAL switch (nothing to do on the
// host), and the restart record a soft reset writes before it asks for the
// restart (the marker and the render-mode index the next boot reads). Game
// thread.
#pragma once

#include <cstdint>

namespace qstl {

// 1 while the video output is progressive, else 0.
int progressive_mode();
void set_progressive_mode(int on);

// The marker a soft reset stores with the render-mode index: "vald".
inline constexpr std::uint32_t kRestartMarker = 0x76616C64;

struct RestartRecord {
  std::uint32_t marker = 0;
  std::uint8_t render_mode = 0;
};
// The record of this process; a new process starts without the marker.
RestartRecord& restart_record();

}  // namespace qstl

namespace qstl::os {

// The console's 60 Hz PAL switch (0 or 1): nothing to do on the host.
void set_pal60_mode(int on);

}  // namespace qstl::os
