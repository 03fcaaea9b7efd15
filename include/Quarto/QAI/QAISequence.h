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
  // Tracks a handle drives one by one: child i of the root, or with the
  // two-level id bit child i & 15 of child i >> 4.
  static constexpr int kTracks = 32;
  static constexpr int kPorts = 16;
  // Mute byte of a track: bit 0 the state sent, bit 1 the state asked
  // for, bit 2 set once asked.
  enum : std::uint8_t { kMuteSent = 1, kMuteWanted = 2, kMuteAsked = 4 };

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
  // Forced to 0 unless the output is surround.
  void setDolby(float value, std::uint32_t frames, std::uint8_t moveSlot) override;
  float getDolby(std::uint8_t moveSlot) override;
  void setTempo(float value, std::uint32_t frames) override;
  // Getters give -1 unless the sequence plays.
  float getTempo() override;

  // Port values of the root track: moved at once and written on the next
  // frame; read straight from the root track.
  void setPortData(std::uint8_t port, std::uint16_t value) override;
  std::uint16_t getPortData(std::uint8_t port) override;
  std::int32_t getFadeFramesLeft() override;
  // Ready to start: data in memory and no wait id.
  bool isPrepared() override;

  // Per-track values: the track's own move of the group, over `frames`.
  // Ignored for a track out of range, and while the sequence plays for a
  // track whose parameter slot is not set up.
  void setTrackVolume(std::uint8_t track, float value, std::uint32_t frames);
  void setTrackPan(std::uint8_t track, float value, std::uint32_t frames);
  void setTrackPitch(std::uint8_t track, float value, std::uint32_t frames);
  void setTrackFxMix(std::uint8_t track, float value, std::uint32_t frames);
  void setTrackDolby(std::uint8_t track, float value, std::uint32_t frames);
  // Mutes or unmutes one track on the next frame.
  void setTrackMute(std::uint8_t track, bool muted);
  // Writes a port of one track: at once while playing, else when it plays.
  void setTrackPort(std::uint8_t track, std::uint8_t port, std::uint16_t value);
  // A request of 1 raises the track's game interrupt on the next frame.
  void requestTrackInterrupt(std::uint8_t track, std::uint8_t value);
  // The track playing as track `index` (null when it is not open).
  QASTrack* getTrack(std::uint8_t index);
  // The port address of track `index`: the port << 16 | its path.
  std::uint32_t trackPath(std::uint8_t index) const;
  bool isTwoLevel() const { return (mSoundId & 0x800u) != 0; }

  // 1: volume to value / 127; 2: the tracks stand still (and the moves
  // are not merged); 0: the previous mode undone; 3: stored as 4, nothing
  // else. Before the root track starts, kept for the start.
  void setPauseMode(std::uint8_t mode, std::uint8_t value);

  // The reset when the control hands the handle out.
  void resetParams();
  QAIMove& tempoMove() { return mTempo; }
  QAIMove& portMove(int port) { return mPortMoves[port]; }
  // The per-track move of a group (volume, pan, pitch, fx, dolby).
  QAIMove& trackMove(Group group, int track) { return mTrackMoves[group][track]; }

  QASTrack* mRoot = nullptr;  // the player's root track
  std::int32_t mWaitId = -1;
  // The data cache slot holding its data (auto slots first, then the
  // stay entries), 255 none.
  std::uint8_t mCacheSlot = 255;
  std::uint8_t mPauseMode = 0;
  // Which moves are in motion: ports (bit per port), and per group the
  // tracks whose own move moves.
  std::uint32_t mPortMoving = 0;
  std::uint32_t mTrackMoving[kGroups] = {};
  // Ports set by the game since the last merge wrote them.
  std::uint32_t mPortDirty = 0;
  // Per-track port values, the ports waiting to be written (bit per port)
  // and the tracks that have any.
  std::uint16_t mTrackPorts[kTracks][kPorts] = {};
  std::uint32_t mTrackPortDirty[kTracks] = {};
  std::uint32_t mStagedTracks = 0;
  std::uint8_t mTrackInterrupt[kTracks] = {};
  std::uint8_t mTrackMute[kTracks] = {};

 protected:
  void setHoldImpl(std::uint8_t flag) override;

 private:
  void setGroup(Group group, float value, std::uint32_t frames, std::uint8_t moveSlot);

  void setTrackMove(Group group, std::uint8_t track, float value, std::uint32_t frames);
  // -1 unless playing.
  float getGroup(Group group, std::uint8_t moveSlot) const;

  QAIMove mTempo;
  QAIMove mPortMoves[kPorts];
  QAIMove mTrackMoves[kGroups][kTracks];
};
