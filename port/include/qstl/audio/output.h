// The audio output as the program's start-up and exit see it.
#pragma once

namespace qstl::audio {

// Marks the output stopped and releases its SDL stream; later audio work
// does nothing. Safe to call when the output never started.
void stop_output();
// Output gain, clamped to [0, 1].
void set_output_gain(float gain);
float output_gain();
// Whether audio output is enabled (computed once).
bool is_enabled();

}  // namespace qstl::audio
