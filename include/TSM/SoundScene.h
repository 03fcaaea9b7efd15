// File: TSM/SoundScene.h
//
// The sound layer's scene operations the game's other parts call. So far:
// stopping the global scene's jingle, through the sound system's interface
// object (nothing before the sound system exists). Game thread.
#pragma once

namespace TSM {

// Stops the jingle sequence of the global sound scene, fading it out over
// `fadeTime` frames.
void stopGlobalJingle(int fadeTime);

}  // namespace TSM
