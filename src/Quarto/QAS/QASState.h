// Internal: how the engine's modules forget their process-wide state
// (test harness only).
#pragma once

namespace QASState {
void resetDriver();
void resetVoices();
void resetThreads();
void resetBanks();
void resetTracks();
void resetStreams();
void resetEffects();
}  // namespace QASState
