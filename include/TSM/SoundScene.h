// File: TSM/SoundScene.h
//
// Scene-level sound functions the game's other parts call: the global
// scene's jingle stream, the muting of the system-sound sequence, the
// pause of the current scene while a full-screen screen is shown, the
// cancel of pending resumes, the time-up jingle and the key-get music.
// They find their scene through the scene manager and do nothing before
// the sound system exists; a missing current scene while one exists stops
// the game with "get sound scene at\ninvalid timming\n". Game thread.
#pragma once

#include <cstdint>

namespace TSSystem {
class EnvSeList;
}

namespace TSM {

class Scene_Game;

// Starts the global scene's jingle stream with the stream id; false when
// it did not start.
bool startGlobalJingle(std::uint32_t streamId);
// Stops the jingle stream, fading it out over `fadeTime` frames (30 by
// the game's callers).
void stopGlobalJingle(int fadeTime = 30);
// The global scene's system-sound sequence silenced at once, and back.
void muteSystemSeSeq();
void unmuteSystemSeSeq();
// The versus time-up: its jingle, the scene's music stopped over 2
// frames and the system sounds muted (the current scene must be a game
// scene).
void startTimeUpJingle();
// The current scene paused for a screen (mode 2) and resumed.
void pauseSceneForScreen();
void resumeSceneAfterScreen();
// The pending resumes of the current scene's sequences and environment
// sounds cancelled; its environment list (null outside in-game scenes).
TSSystem::EnvSeList* resetSceneSeqs();
// A cave scene's event sounds cleared (nothing outside a cave scene).
void clearCaveEventSeFlags();
// The current scene, which must be a game scene.
Scene_Game* getCurrentGameScene();
// The end of the key cut scenes: the main music cut, the key-get music
// raised over 30 frames.
void keyGetMusicCallback();
// A challenge floor's way out has appeared: its key-get music takes over
// from the main music as at the end of the key cut scenes (nothing
// outside a challenge stage's scene).
void startExitCue();
// The current game scene's music faded out over `fadeFrames` frames and
// stopped (nothing outside a game scene).
void fadeOutGameMusic(std::uint32_t fadeFrames = 30);

}  // namespace TSM
