// File: Quarto/QAI/QAISeControl.h
//
// The sound-effect control: owns the effect handles, grouped by category,
// decides every game frame which effects of a category get one of the
// category's voices (tracks of the effect sequence), starts them on their
// track by writing its ports, keeps their volume, pan, pitch, fx and dolby
// up to date, ducks the music for the effects that ask for it, and
// releases them. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAISe.h"
#include "Quarto/support/QSUPtrList.h"

namespace QAInter {

// The effect sequence as the effect control sees it: the ports and
// interrupts of its tracks and the parameter slot of each track.
class EffectTracks {
 public:
  enum Param : int { kVolume = 0, kPitch, kFx, kPan, kDolby, kParams };

  virtual ~EffectTracks();
  virtual std::uint16_t readPort(std::uint8_t track, std::uint8_t port) = 0;
  virtual void writePort(std::uint8_t track, std::uint8_t port, std::uint16_t value) = 0;
  virtual void requestInterrupt(std::uint8_t track) = 0;
  // 2: paused so that the moves stand still.
  virtual std::uint8_t pauseMode() = 0;
  // Stores one value with its pending bit set; `queue` hands the slot of a
  // track with pending values to the audio thread.
  virtual void setParam(std::uint8_t track, Param param, float value) = 0;
  virtual void queue(std::uint8_t track) = 0;
  // Moves volume move 9 of every other running sequence that does not
  // itself duck to `value` over `frames` frames.
  virtual void duckOthers(float value, std::uint32_t frames) = 0;
};

class SeControl {
 public:
  static constexpr std::uint32_t kCategories = 16;
  static constexpr std::uint32_t kMaxVoices = 16;

  // The values most recently sent to one voice track; a starting effect
  // begins with them.
  struct LastSent {
    std::uint8_t lead = 255;
    float values[EffectTracks::kParams] = {1.0f, 1.0f, 0.0f, 0.5f, 0.0f};
  };

  using Factory = QAISe* (*)();
  using Destroyer = void (*)(QAISe* effect);

  SeControl();
  ~SeControl();
  SeControl(const SeControl&) = delete;
  SeControl& operator=(const SeControl&) = delete;

  static SeControl* getCurrent() { return sCurrent; }
  // Where the handles come from and go back to (either null: plain effect
  // handles on the audio heap).
  static void setFactory(Factory factory, Destroyer destroyer);

  // Builds the pools, voice slots, last-sent records and category volumes,
  // and registers the effect start with the audio system. `table` is the
  // setup file's category table (null or malformed: the built-in rows).
  // False when the audio heap cannot hold them.
  bool init(const std::uint8_t* table, std::uint32_t tableSize);

  // False when nothing was started (the handle slot, if given, then holds
  // null unless the start was dropped in favour of a running effect).
  bool startEffect(QAISound** handleSlot, const QAISoundActor* actor, std::uint32_t soundId,
                   std::uint32_t fadeFrames, std::uint8_t listener, const SoundInfo* info);
  void stopEffect(QAISe* effect, std::uint32_t fadeFrames);
  void releaseEffect(QAISe* effect);
  // Stops at once every used effect of the category; with `soundId` other
  // than kAnyId only the effects with exactly that id.
  static constexpr std::uint32_t kAnyId = 0xFFFFFFFFu;
  void stopCategory(std::uint32_t category, std::uint32_t soundId = kAnyId);
  void processFrame();

  void setEffectSequence(EffectTracks* tracks) { mTracks = tracks; }
  EffectTracks* getEffectSequence() const { return mTracks; }

  std::uint8_t getVoices(std::uint32_t category) const;
  std::uint8_t getPerActorLimit(std::uint32_t category) const;
  std::uint32_t getSetCount() const { return mSetCount; }
  std::uint8_t getCurrentSet() const { return mCurrentSet; }
  void setCategoryVolume(std::uint32_t category, float volume);
  void setBlocked(std::uint32_t category, bool blocked);
  bool isBlocked(std::uint32_t category) const;
  const LastSent* getLastSent(std::uint32_t track) const;
  std::uint32_t getDuckMask() const { return mDuckMask; }
  // The effect in voice slot `slot` of `category` (null when empty).
  QAISe* getVoice(std::uint32_t category, std::uint32_t slot) const;
  std::uint32_t getUsedCount(std::uint32_t category) const;

  // The voices that play effects of category 1 (the system sounds of the
  // interface's cues): bit i for voice block i. Runs on the audio thread
  // inside the mixer's frame, which the port asks through its system-sound
  // source; 0 without an effect control or a playing effect sequence.
  static std::uint64_t collectSystemSoundVoices();

 private:
  struct Category {
    QSUPtrList freeList;
    QSUPtrList usedList;
    QAISe* voices[kMaxVoices] = {};
    bool blocked = false;
    float volume = 1.0f;
  };

  const std::uint8_t* row(std::uint32_t set) const;
  QAISe* acquire(Category& c);
  static void refuseInto(QAISound** handleSlot);
  std::int32_t score(const QAISe& e) const;
  void allocate(std::uint32_t category);
  void startOnVoice(QAISe& e, std::uint8_t track, Category& c);
  void applyParams(QAISe& e, std::uint8_t track, float categoryVolume);
  void duck(QAISe& e);
  void unduck(QAISe& e);
  void silenceTrack(QAISe& e);

  static SeControl* sCurrent;

  Category* mCategories = nullptr;
  std::uint32_t mCategoryCount = 0;
  const std::uint8_t* mTable = nullptr;
  std::uint32_t mTableSize = 0;
  std::uint32_t mSetCount = 0;
  std::uint8_t mCurrentSet = 0;
  LastSent* mLastSent = nullptr;
  std::uint32_t mLastSentCount = 0;
  std::uint32_t mDuckMask = 0;
  EffectTracks* mTracks = nullptr;
};

}  // namespace QAInter
