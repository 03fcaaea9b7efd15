// File: TSM/CreaturePrm.h
//
// The sound layer's creature parameters, so far the part the movie player
// uses: the twelve movie audio records (gain, knee in, knee out, limiter)
// and the level curve of the record selected for the movie playing. The
// movie object selects on the game thread; the mix callback applies it.
#pragma once

#include <cstdint>

#include "TSSystem/TSGame.h"

namespace TSM {

class CreaturePrm {
 public:
  struct MovieAudio {
    float gain;
    float kneeIn;
    float kneeOut;
    bool limiter;
    const char* name;
  };

  // Makes record `index` (0-11) the current one and returns its gain; an
  // index above 11 or a record out of range stops with "T2Assert".
  static float selectMovieAudio(int index);
  // One sample in -1..1 through the current record: with the limiter, a
  // magnitude below the knee in is scaled by knee out / knee in, one above
  // it follows the line from (knee in, knee out) to (1, 1); the sign is
  // kept, then the gain applied. Without a record the sample is unchanged.
  static float limitMovieSample(float x);
  // Forgets the selection (the next movie selects its own).
  static void clearMovieAudio();
  static const MovieAudio& movieAudio(int index);
  // The distance curve of creature and item sounds: full volume 1.0, 0.8
  // at 400 units, silent from 700.
  static const TSGame::SoundTable::DistanceCurve& creatureCurve();
};

}  // namespace TSM
