// Start-up proper: arguments, settings and the graphics runtime's
// configuration record.
#pragma once

#include <cstdint>
#include <string_view>

#include "vesper/vesper.h"

namespace qstl::startup {

// 268,435,456 bytes of emulated main memory, 16,777,216 of auxiliary RAM.
constexpr uint32_t kMainMemorySize = 256u << 20;
constexpr uint32_t kAuxRamSize = 16u << 20;

// Sends the support library's messages to the graphics runtime's log, so
// every diagnostic line has one form ("[level] [module] text") on standard
// error and goes by the runtime's level (tools.logLevel).
void route_support_log();

// Scans the arguments, builds and loads the settings, applies "--cvar", the
// environment and (in a harness run) the settings lock, connects the game
// bindings, fills the graphics configuration and records the restart
// baseline.
void init(VesperConfig& config, int argc, char** argv);

// Fills the graphics configuration record from the settings.
void fill_graphics_config(VesperConfig& config);

// "d3d11" 1 ... "webgpu" 7; anything else (also "auto") 0.
uint32_t backend_from_name(std::string_view name);
// Log levels 0 to 3 pass unchanged; any other value becomes 1 (info).
int32_t graphics_log_level(int level);

}  // namespace qstl::startup
