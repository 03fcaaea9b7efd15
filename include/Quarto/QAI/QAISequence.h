// File: Quarto/QAI/QAISequence.h
//
// The music sequence handle: the root track it plays on, and its moves
// for the whole sequence (volume, pan, pitch, fx, dolby, tempo). The
// sequence control merges the moves once per game frame and sends the
// result to the root track. Game thread only.
#pragma once

#include "Quarto/QAI/QAIMove.h"
#include "Quarto/QAI/QAISound.h"
#include "Quarto/QAS/QASTrack.h"

class QAISequence : public QAISound, public QAIMoveBank {
 public:
  // Volume moves: one per player plus twelve (7 the control's fade, 10
  // the ducking by other sequences, 11 the pause volume).
  static constexpr int kFadeMove = 7;
  static constexpr int kDuckMove = 10;
  static constexpr int kPauseMove = 11;

  QAISequence();
  ~QAISequence() override;

  // Through the sequence control: at once, or a fade to silence first.
  void stop(std::uint32_t fadeOutFrames) override;
  void setVolume(float value, std::uint32_t frames, std::uint8_t moveSlot) override;
  float getVolume(std::uint8_t moveSlot) override;
  void setPan(float value, std::uint32_t frames, std::uint8_t moveSlot) override;
  float getPan(std::uint8_t moveSlot) override;
  void setPitch(float value, std::uint32_t frames, std::uint8_t moveSlot) override;
  float getPitch(std::uint8_t moveSlot) override;
  void setFxMix(float value, std::uint32_t frames, std::uint8_t moveSlot) override;
  float getFxMix(std::uint8_t moveSlot) override;
  void setDolby(float value, std::uint32_t frames, std::uint8_t moveSlot) override;
  float getDolby(std::uint8_t moveSlot) override;
  void setTempo(float value, std::uint32_t frames) override;
  float getTempo() override;

  // 1: volume to value / 127; 2: the tracks stand still (and the moves
  // are not merged); 0: the previous mode undone; 3: stored as 4, nothing
  // else. Before the root track starts, kept for the start.
  void setPauseMode(std::uint8_t mode, std::uint8_t value);

  // The reset when the control hands the handle out.
  void resetParams();
  QAIMove& tempoMove() { return mTempo; }

  QASTrack* mRoot = nullptr;  // the player's root track
  std::int32_t mWaitId = -1;
  // The data cache slot holding its data (auto slots first, then the
  // stay entries), 255 none.
  std::uint8_t mCacheSlot = 255;
  std::uint8_t mPauseMode = 0;

 protected:
  void setHoldImpl(std::uint8_t flag) override;

 private:
  void setGroup(Group group, float value, std::uint32_t frames, std::uint8_t moveSlot);

  QAIMove mTempo;
};
