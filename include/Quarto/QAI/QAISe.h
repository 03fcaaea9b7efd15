// File: Quarto/QAI/QAISe.h
//
// The sound-effect handle: port values kept while it waits for a voice,
// six groups of eight moves (volume, pan, pitch, fx, an auxiliary group,
// dolby; move 7 of each an override while not −1), external value
// pointers, and the per-frame 3D update of its moves. Game thread only.
#pragma once

#include "Quarto/QAI/QAISound.h"

class QAISe : public QAISound {
 public:
  enum Group : int { kVolume = 0, kPan, kPitch, kFx, kAux, kDolby, kGroups };
  static constexpr int kMoves = 8;
  static constexpr int kOverride = 7;

  // Where the holders give their pan and dolby; the defaults read the
  // kit's holder (`QAInter::Object`), or give 0.5 and 0 without one.
  using HolderValue = float (*)(void* actor);
  static void setHolderHooks(HolderValue pan, HolderValue dolby);
  // The fx value of an actor info (0 until the audio system sets it).
  using ActorFx = float (*)(std::uint32_t actorInfo);
  static void setActorFxHook(ActorFx hook);
  // Hooks back to their defaults (test harness).
  static void resetHooks();

  QAISe();
  ~QAISe() override;

  // Through the effect control: at once, or a fade to silence first.
  void stop(std::uint32_t fadeOutFrames) override;
  void setPortData(std::uint8_t port, std::uint16_t value) override;
  std::uint16_t getPortData(std::uint8_t port) override;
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
  std::int32_t getFadeFramesLeft() override;

  // The value is first varied by up to ±variation/127 from the shared
  // generator (0: none) and limited to 0..1.
  void setVolumeVaried(std::uint8_t moveSlot, float value, std::uint32_t frames,
                       std::uint8_t variation);
  void setPanVaried(std::uint8_t moveSlot, float value, std::uint32_t frames,
                    std::uint8_t variation);
  void setDolbyVaried(std::uint8_t moveSlot, float value, std::uint32_t frames,
                      std::uint8_t variation);

  // The per-frame 3D update, in this order.
  virtual void updateParams();
  virtual void updateDistanceVolume(std::uint32_t frames);
  virtual void updatePan(std::uint32_t frames);
  virtual void updatePitch(std::uint32_t frames);
  virtual void updateFxMix(std::uint32_t frames);
  virtual void updateExtra(std::uint32_t frames);
  virtual void updateDolby(std::uint32_t frames);
  virtual void updateDoppler();

  // The parameter block's reset when the control module hands it out:
  // moves 0..6 to their group's start value, the overrides to −1, no
  // external pointers, no dirty ports, state 1, no voice.
  void resetParams();
  // Steps every move of every group once.
  void stepMoves();
  // Moves 0..6 multiplied (volume, pitch, dolby) or summed around their
  // centre (pan 0.5, fx 0), unless the override is set; external pointers
  // are copied into move 0 first.
  float combine(Group group);

  QAIMove& move(Group group, int slot) { return mMoves[group][slot]; }
  const float*& external(Group group) { return mExternal[group]; }

  std::int16_t mPorts[16] = {};
  std::uint16_t mPortDirty = 0;
  std::uint16_t mLastPortRead = 0;

 private:
  static float groupStart(Group group);
  void setGroup(Group group, float value, std::uint32_t frames, std::uint8_t moveSlot);

  QAIMove mMoves[kGroups][kMoves];
  const float* mExternal[kGroups] = {};
};
