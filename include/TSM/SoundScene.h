// File: TSM/SoundScene.h
//
// The sound layer's scene operations the game's other parts call: the
// global scene's jingle, the muting of the system sounds, and the pause of
// the current scene while a full-screen screen is shown. They reach the
// scenes through the sound system's interface object and do nothing
// before the sound system exists. Game thread.
#pragma once

#include <cstdint>

namespace TSM {

// Starts the global scene's jingle stream with the stream id.
void startGlobalJingle(std::uint32_t streamId);
// Stops the jingle sequence of the global sound scene, fading it out over
// `fadeTime` frames.
void stopGlobalJingle(int fadeTime);
// The global scene's system-sound sequence silenced, and back.
void muteSystemSeSeq();
void unmuteSystemSeSeq();
// The current scene paused for a screen (mode 2) and resumed; without a
// current scene the game stops with "get sound scene at\ninvalid timming\n".
void pauseSceneForScreen();
void resumeSceneAfterScreen();
// The current scene's sequences back to their start (after a cut scene).
void resetSceneSeqs();

}  // namespace TSM
