// The movie audio records and their level curve.
#include "TSM/CreaturePrm.h"

#include <atomic>

#include "sysCommonU/SysPanic.h"

namespace TSM {

namespace {

// Shapes the samples of a movie by the record chosen for it. selectMovieAudio checks a record of
// the constant table and publishes its address, limitMovieSample bends and scales one sample by
// it, and clearMovieAudio lets samples pass unchanged again. The distance curve for creatures is
// separate and is built on first use.
constexpr const char* kFile = "src\\TSM\\CreaturePrm";

constexpr CreaturePrm::MovieAudio kMovieAudio[12] = {
    {0.8f, 0.38f, 0.94f, true, "Opening1"},  {0.9f, 0.22f, 0.98f, true, "Opening2"},
    {0.7f, 0.38f, 0.98f, true, "Ending1"},   {0.8f, 0.44f, 0.99f, true, "Ending2"},
    {0.57f, 1.0f, 1.0f, false, "Staffroll"}, {0.5f, 1.0f, 1.0f, false, "Play1"},
    {0.7f, 1.0f, 1.0f, false, "Play2"},      {0.7f, 1.0f, 1.0f, false, "Play3"},
    {0.7f, 1.0f, 1.0f, false, "Play4"},      {0.7f, 1.0f, 1.0f, false, "Play5"},
    {0.7f, 1.0f, 1.0f, false, "Play6"},      {0.7f, 1.0f, 1.0f, false, "Crime"},
};

// Read by the mix callback while the game thread may select the next movie.
std::atomic<const CreaturePrm::MovieAudio*> gCurrent{nullptr};

}  // namespace

float CreaturePrm::selectMovieAudio(int index) {
  // A refused index returns a gain of 1 and leaves the record selected before in place.
  if (index < 0 || index > 11) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 1.0f;
  }
  const MovieAudio& record = kMovieAudio[index];
  // kneeIn is a divisor in limitMovieSample. Written as a negated condition, the test also refuses
  // NaN.
  if (!(record.kneeIn > 0.0f && record.kneeIn <= 1.0f && record.kneeOut > 0.0f && record.kneeOut <= 1.0f &&
        record.gain > 0.0f)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 1.0f;
  }
  gCurrent.store(&record);
  return record.gain;
}

float CreaturePrm::limitMovieSample(float x) {
  // Loaded once, so one sample is worked out from a single record even if the selection changes
  // meanwhile.
  const MovieAudio* record = gCurrent.load();
  if (record == nullptr) return x;
  float y = x;
  if (record->limiter) {
    const float magnitude = x < 0.0f ? -x : x;
    float m;
    if (magnitude < record->kneeIn) {
      // Below the knee the line runs from 0 to kneeOut, above it from kneeOut to 1. With kneeIn
      // 0.5 and kneeOut 0.25, 0.25 becomes 0.125 and 0.75 becomes 0.625.
      m = magnitude * record->kneeOut / record->kneeIn;
      if (m > record->kneeOut) m = record->kneeOut;
      if (m < 0.0f) m = 0.0f;
    } else if (record->kneeIn >= 1.0f) {
      // A knee at 1 would make the slope below divide by zero.
      m = 1.0f;
    } else {
      m = (1.0f - record->kneeOut) / (1.0f - record->kneeIn) * (magnitude - 1.0f) + 1.0f;
      if (m < record->kneeOut) m = record->kneeOut;
      if (m > 1.0f) m = 1.0f;
    }
    // The curve works on the magnitude; the sign is put back so both half-waves are shaped alike.
    y = x < 0.0f ? -m : m;
  }
  return y * record->gain;
}

void CreaturePrm::clearMovieAudio() { gCurrent.store(nullptr); }

// The index is not checked here; callers must keep it within 0 to 11.
const CreaturePrm::MovieAudio& CreaturePrm::movieAudio(int index) { return kMovieAudio[index]; }

const TSGame::SoundTable::DistanceCurve& CreaturePrm::creatureCurve() {
  static const TSGame::SoundTable::DistanceCurve curve = [] {
    TSGame::SoundTable::DistanceCurve c;
    c.set(1.0f, 400.0f, 0.8f, 700.0f, 0.0f);
    return c;
  }();
  return curve;
}

}  // namespace TSM
