// File: Quarto/QAI/QAIStream.h
//
// The streamed-music handle: its moves for the whole stream (volume, pan,
// pitch, fx, dolby) and one volume, pan, fx and dolby move per stream
// channel. The stream control merges the moves once per game frame and
// writes the result into the stream player. The getters give -1 unless the
// stream plays (states 4 and 5). Game thread only.
#pragma once

#include "Quarto/QAI/QAIMove.h"
#include "Quarto/QAI/QAISound.h"

class QAIStream : public QAISound, public QAIMoveBank {
 public:
  enum ChannelGroup : int { kChannelVolume = 0, kChannelPan, kChannelFx, kChannelDolby,
                            kChannelGroups };
  // Volume moves: 7 is the control's fade.
  static constexpr int kFadeMove = 7;
  static constexpr int kChannels = 6;

  QAIStream();
  ~QAIStream() override;

  // Streams have no ports: writes are ignored, reads give 0xFFFF.
  void setPortData(std::uint8_t port, std::uint16_t value) override;
  std::uint16_t getPortData(std::uint8_t port) override;
  // Through the stream control: at once, or a fade to silence first.
  void stop(std::uint32_t fadeOutFrames) override;
  std::int32_t getFadeFramesLeft() override;
  // The player has the stream's first blocks and it waits to start.
  bool isPrepared() override;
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

  // The reset when the control hands the handle out.
  void resetParams();
  QAIMove& channelMove(ChannelGroup group, int channel) { return mChannelMoves[group][channel]; }

  std::uint8_t mPauseMode = 0;

 protected:
  void setHoldImpl(std::uint8_t flag) override;

 private:
  void setGroup(Group group, float value, std::uint32_t frames, std::uint8_t moveSlot);
  float getGroup(Group group, std::uint8_t moveSlot) const;

  QAIMove mChannelMoves[kChannelGroups][kChannels];
};
