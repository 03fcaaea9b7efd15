// File: Quarto/QAI/QAIMath.h
//
// Numeric helpers of the sound interface: range maps for the game's sound
// curves, a random deviation, and the two random generators (the sound
// interface's shared one, and the helpers' own uniform source). Game thread
// only; both generators start at state 0 and restart with the process.
#pragma once

#include <cstdint>

namespace QAInter {

// Linear map of x from [inMin, inMax] to [outMin, outMax]; unless noClamp,
// limited to the output interval (either order).
float mapRange(float x, float inMin, float inMax, float outMin, float outMax, bool noClamp);
// Exponential maps: mode 0 starts steep, mode 1 ends steep, any other mode
// is linear; the result is limited to outMin..outMax.
float mapRangeCurve(float x, float inMin, float inMax, float k, float outMin, float outMax,
                    int mode);
float randomDeviation(float amplitude, float shape, float bias);
// The helpers' uniform source: [0, 1).
float random01();

// The sound interface's shared generator (effect pitch jitter and value
// variation): the next draw in [0, 1), and the raw state after it.
float sharedRandom01();
std::uint32_t sharedRandomState();

// Both generators back to state 0 (process start, test harness).
void resetRandom();

}  // namespace QAInter
