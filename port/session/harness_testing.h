// File: session/harness_testing.h
//
// Test hooks of the harness: put the program-wide run state back to its
// start, and replace the frame pacer's hold loop that the online step
// waits in. Tests only; game thread.
#pragma once

namespace qstl::harness {

// Waits until condition(argument) holds; false when the program quits.
using HoldLoop = bool (*)(bool (*condition)(void*), void* argument);
void set_hold_loop(HoldLoop loop);

namespace testing {

// Closes any open log and clears every field (configuration not built).
void reset();

}  // namespace testing
}  // namespace qstl::harness
