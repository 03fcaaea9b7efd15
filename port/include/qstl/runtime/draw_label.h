// File: qstl/runtime/draw_label.h
//
// The name of the drawing step the game is in, for the port's frame
// statistics and debug overlays: the game registers a callback that turns
// a label index into its name and reports the index of each step it
// starts. Game thread only.
#pragma once

namespace qstl {

using LabelCallback = const char* (*)(int index);

// Registers the callback and returns the previous one (null at start).
LabelCallback set_label_callback(LabelCallback callback);
void set_label_index(int index);
// The index last reported (-1 before any), and its name through the
// callback (null without one).
int label_index();
const char* label_name();

}  // namespace qstl
