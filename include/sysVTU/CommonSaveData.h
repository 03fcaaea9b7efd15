// File: sysVTU/CommonSaveData.h
//
// The saved state of the whole card file rather than one player: the
// options (sound mode, volumes, rumble, ruby, deflicker, language), the
// option and save counters, the current player and the serial of the card
// last used, over the play common data. Created once by System; the save
// manager streams it into and out of the option blocks. Game thread, and
// the card task while a card command runs.
#pragma once

#include <cstdint>

#include "Game/PlayCommonData.h"

class Stream;

class CommonSaveData : public Game::PlayCommonData {
 public:
  static constexpr std::uint8_t kNoPlayer = 255;
  static constexpr std::uint8_t kSerialRecorded = 0x01;

  CommonSaveData();

  // The defaults, then the play common data's own reset.
  void reset();
  void recordSerial(std::uint64_t serial);
  // The serial becomes 0xCD bytes and is no longer recorded.
  void forgetSerial();
  bool isSerialRecorded() const { return (mFlags & kSerialRecorded) != 0; }
  void setCurrentPlayer(std::uint8_t player);

  // The option body: sound mode, music volume, effect volume, rumble, ruby,
  // deflicker and language bytes, then the play common data's stream.
  void writeOptionBody(Stream& stream);
  void readOptionBody(Stream& stream);

  // Pushes every option to the systems that use them; the port's settings,
  // once bound, then overwrite the stored sound, volume and rumble bytes.
  void applySettings();
  void setSoundMode0();
  void setSoundMode1();
  void setSoundMode2();
  // 0-1; stored as a byte only while the sound system exists.
  void setMusicVolume(float volume);
  void setEffectVolume(float volume);
  void setDeflicker(bool on);
  // Re-applies the stored deflicker to the current render mode.
  static void reapplyDeflicker();

  // The options screen stored the player's choice (sound mode, volumes,
  // rumble): the port's settings take it, then drive the game again.
  void optionsChosen();

  // The port's settings driving the game: stereo unless mono, volumes 0-1
  // (clamped), rumble.
  static void applyPortSettings(bool stereo, float musicVolume, float effectVolume, bool rumble);

  std::uint32_t mSaveCounter = 0;
  std::uint32_t mPlayMinutes = 0;
  std::uint8_t mCurrentPlayer = kNoPlayer;
  std::uint16_t mSlotValue = 0;
  std::uint32_t mOptionCounter = 0;
  std::uint64_t mCardSerial = 0;
  std::uint8_t mSoundMode = 0;
  std::uint8_t mMusicVolume = 255;
  std::uint8_t mEffectVolume = 255;
  std::uint8_t mRumble = 1;
  std::uint8_t mRubySwitch = 1;
  std::uint8_t mDeflicker = 1;
  std::uint8_t mLanguage = 0;
  std::uint8_t mFlags = 0;
  std::uint8_t mChanged = 0;

 private:
  std::uint8_t storeVolume(float volume, bool music);
};
