// The smooth presentation's record of the 3D models the kit entered
// during the tick it is capturing: their matrices, packets and shapes
// belong to that tick. Nothing is recorded unless a capture is running and
// the tick's render has ended (the audio step), and nothing while an
// interpolated frame is being drawn. Game thread only.
#pragma once

#include <cstddef>

namespace qstl::present {

// Appends `model` to the captured tick's list (capacity 256 at first,
// doubled whenever full) while capturing after the tick's render;
// otherwise nothing.
void record_model_entry(const void* model);

// The capture state the presentation sets: bit 0 of `flags` captures;
// `drawing` marks an interpolated redraw, during which nothing is noted.
void set_capture(unsigned flags, bool drawing);
// Non-zero while an interpolated redraw runs (the frame is drawn again
// from the captured tick); game code only reads it.
int is_replaying();
// Set by the audio step at the end of the tick's render, cleared by the
// capture.
void set_tick_rendered(bool rendered);
bool tick_rendered();
// Models noted since the last clear, in entry order.
const void* const* entered_models(std::size_t* count);
void clear_entered_models();

}  // namespace qstl::present
