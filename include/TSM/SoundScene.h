// File: TSM/SoundScene.h
//
// Scene-level sound functions the game's other parts call: the global
// scene's jingle stream, the muting of the system-sound sequence, and the
// pause of the current scene while a full-screen screen is shown. They
// find their scene through the scene manager and do nothing before the
// sound system exists; a missing current scene while one exists stops the
// game with "get sound scene at\ninvalid timming\n". Game thread.
#pragma once

#include <cstdint>

namespace TSM {

// Starts the global scene's jingle stream with the stream id.
void startGlobalJingle(std::uint32_t streamId);
// Stops the jingle stream, fading it out over `fadeTime` frames.
void stopGlobalJingle(int fadeTime);
// The global scene's system-sound sequence silenced at once, and back.
void muteSystemSeSeq();
void unmuteSystemSeSeq();
// The current scene paused for a screen (mode 2) and resumed.
void pauseSceneForScreen();
void resumeSceneAfterScreen();
// The current scene's sequences back to their start (after a cut scene).
void resetSceneSeqs();

}  // namespace TSM
