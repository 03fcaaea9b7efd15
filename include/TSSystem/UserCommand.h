// File: TSSystem/UserCommand.h
//
// The sequences' user commands: when a music track executes one, the kit
// calls the sound layer's callback with the track and a 16-bit command, and
// the 16-bit answer goes back to the sequence. Through it sequences bind
// their tracks to the sound layer's track objects, run their task lists and
// beats, take music jumps, drive the adaptive-music conductor and read the
// captains' whistle values and one play-data flag. Runs on the kit's audio
// thread: it only reads what the game thread owns, and writes only the
// sound layer's own objects (track bindings, the music's phrase state, the
// whistles' sequence values).
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QASTrack;
class QAISound;
namespace QAInter {
class ObjectBase;
}

namespace TSSystem {

// The callback the sound system installs in the kit.
std::uint16_t userCommand(QASTrack* track, std::uint16_t command);

}  // namespace TSSystem

namespace TSGame {

// A captain's whistle as the music hears it: the captain's sound object
// starts the whistle sound while the stick is out, and the music reads how
// far it is out (3 to 16) and leaves a value of its own.
class Rappa : public QKRDisposer {
 public:
  Rappa() = default;
  // Clears the captain's slot that points to this.
  ~Rappa() override;
  // Captain 0 or 1 (above 1 is fatal): the sound id 13 or 14 and the slot.
  void setIndex(std::uint32_t index);
  // While active and the stick is out at least 0.1: the whistle sound on
  // the object and the whistle value; the started sound or null.
  QAISound* update(bool active, float x, float y, QAInter::ObjectBase* object);
  std::uint16_t getSequenceValue() const { return mSequenceValue; }
  // The track's register 11 becomes the sequence value; the whistle value.
  std::uint16_t exchange(QASTrack* track);

  std::int32_t mSeId = -1;
  std::uint16_t mWhistleValue = 0;
  std::uint16_t mSequenceValue = 0;

  static Rappa* sCaptains[2];
};

}  // namespace TSGame
