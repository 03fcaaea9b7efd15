// File: TSSystem/SoundRequest.h
//
// What the sound layer is asked to do, as it is asked (with or without
// audio output): system sound effects, sequence starts and stops, scene
// pauses and stops. One optional observer sees each request before the kit
// does; traces and tests install it, the game never reads it. Game thread.
#pragma once

#include <cstdint>

namespace TSSystem {

struct SoundRequest {
  enum Kind : std::uint8_t { kSystemSe, kSeqStart, kSeqStop, kScenePause, kSceneUnpause, kSceneStopAll };
  Kind kind;
  // The sound id (effects, sequence starts), else 0.
  std::uint32_t id;
  // The sequence or scene asked.
  const void* object;
  // Fade frames of a stop, the mode of a pause.
  std::int32_t value;
};

using SoundObserver = void (*)(const SoundRequest& request);
// Null removes the observer; returns the previous one.
SoundObserver setSoundObserver(SoundObserver observer);
void notifySoundRequest(SoundRequest::Kind kind, std::uint32_t id, const void* object, std::int32_t value);

}  // namespace TSSystem
