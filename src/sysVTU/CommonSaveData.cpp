// The common save data: defaults, option body and the options applied.
#include "sysVTU/CommonSaveData.h"

#include <cstring>

#include "Game/RumbleMgr.h"
#include "Quarto/QAI/QAIBasic.h"
#include "TSSystem/SysIF.h"
#include "qstl/bindings/game_options.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/report.h"
#include "qstl/os/thread.h"
#include "qstl/runtime/game_video.h"
#include "qstl/sdk/sdk.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "vesper/vi/vi.h"

namespace {

// Keeps the options shared by all players and carries them to the sound, video and rumble code.
// Values come in from three sides: the defaults in reset(), the saved bytes in readOptionBody(),
// and the port's own settings through applyPortSettings(). Reading only fills the fields;
// applySettings() has to follow before the sound and video options take effect. The setters both
// act on the hardware side and write the field back, so the stored value follows what was applied.
constexpr const char* kFile = "src\\sysVTU\\commonSaveData";

void setOutputMode(std::uint8_t mode) {
  if (QAIBasic* basic = QAIBasic::getCurrent()) basic->setOutputMode(mode);
}

}  // namespace

CommonSaveData::CommonSaveData() {
  mFlags = 0;
  reset();
  // The port's audio settings reach the game through here once bound.
  qstl::game_options::set_receiver(&CommonSaveData::applyPortSettings);
}

void CommonSaveData::reset() {
  mSaveCounter = 0;
  mPlayMinutes = 0;
  mCurrentPlayer = kNoPlayer;
  mOptionCounter = 0;
  mCardSerial = 0;
  mSoundMode = 0;
  mMusicVolume = 255;
  mEffectVolume = 255;
  mRumble = 1;
  mRubySwitch = 1;
  mDeflicker = 1;
  // The object may be built before sys exists; the language then falls back to index 0.
  mLanguage = sys != nullptr ? static_cast<std::uint8_t>(sys->mLanguage) : 0;
  mFlags = 0;
  mChanged = 0;
  PlayCommonData::reset();
}

void CommonSaveData::recordSerial(std::uint64_t serial) {
  mCardSerial = serial;
  mFlags |= kSerialRecorded;
}

void CommonSaveData::forgetSerial() {
  // The fill bytes only overwrite the old serial; the cleared flag bit is what marks it as not
  // recorded.
  std::memset(&mCardSerial, 0xCD, sizeof(mCardSerial));
  mFlags &= static_cast<std::uint8_t>(~kSerialRecorded);
}

void CommonSaveData::setCurrentPlayer(std::uint8_t player) {
  mCurrentPlayer = player;
  mSaveCounter = 0;
}

// The byte order is the save format: readOptionBody() reads the same seven bytes in the same order
// before the progress block, so the two must change together.
void CommonSaveData::writeOptionBody(Stream& stream) {
  stream.setBinaryMode();
  stream.writeByte(mSoundMode);
  stream.writeByte(mMusicVolume);
  stream.writeByte(mEffectVolume);
  stream.writeByte(mRumble);
  stream.writeByte(mRubySwitch);
  stream.writeByte(mDeflicker);
  stream.writeByte(mLanguage);
  PlayCommonData::write(stream);
}

void CommonSaveData::readOptionBody(Stream& stream) {
  stream.setBinaryMode();
  mSoundMode = stream.readByte();
  mMusicVolume = stream.readByte();
  mEffectVolume = stream.readByte();
  mRumble = stream.readByte();
  mRubySwitch = stream.readByte();
  mDeflicker = stream.readByte();
  mLanguage = stream.readByte();
  // A block that does not hold together keeps the progress as it was.
  (void)PlayCommonData::read(stream);
}

void CommonSaveData::applySettings() {
  // The system's own sound setting wins. If it is not 1, the saved choice is replaced by mode 0;
  // if it is 1, a saved 0 is raised to 1 and only mode 2 is kept as it is.
  if (qstl::sdk::get_sound_mode() == 1) {
    switch (mSoundMode) {
      case 0:
      case 1:
        setSoundMode1();
        break;
      case 2:
        setSoundMode2();
        break;
      default:
        qstl::os::report("Unknown sound mode:%d \n", mSoundMode);
        break;
    }
  } else {
    setSoundMode0();
  }
  // The setters store the volume again as a byte, and the rounding in storeVolume() brings back
  // the same number: 200 becomes about 0.784 and then 200 again.
  setMusicVolume(static_cast<float>(mMusicVolume) / 255.0f);
  setEffectVolume(static_cast<float>(mEffectVolume) / 255.0f);
  setDeflicker(mDeflicker != 0);
  // Attached last, after the saved options have been applied.
  qstl::game_options::attach();
}

void CommonSaveData::optionsChosen() {
  qstl::game_options::take_from_game(mSoundMode, mMusicVolume, mEffectVolume, mRumble != 0);
}

void CommonSaveData::setSoundMode0() {
  mSoundMode = 0;
  setOutputMode(0);
  qstl::sdk::set_sound_mode(0);
}

void CommonSaveData::setSoundMode1() {
  mSoundMode = 1;
  setOutputMode(1);
  qstl::sdk::set_sound_mode(1);
}

void CommonSaveData::setSoundMode2() {
  mSoundMode = 2;
  setOutputMode(2);
  // Surround passes 1 to the SDK just as stereo does; 1 is also the value applySettings() needs to
  // see to keep mode 2.
  qstl::sdk::set_sound_mode(1);
}

std::uint8_t CommonSaveData::storeVolume(float volume, bool music) {
  TSSystem::SysIF* sound = TSSystem::SysIF::sInstance;
  const std::uint8_t previous = music ? mMusicVolume : mEffectVolume;
  // Without the sound interface the old byte is returned, so a volume that could not be applied is
  // not stored either.
  if (sound == nullptr) return previous;
  // Half away from zero; the volume is not negative here.
  const auto stored = static_cast<std::uint8_t>(volume * 255.0f + 0.5f);
  if (music) {
    sound->setBgmVolume(volume);
  } else {
    sound->setSeVolume(volume);
  }
  return stored;
}

void CommonSaveData::setMusicVolume(float volume) {
  // Written as a negated range test so that NaN fails it too, as each comparison with NaN is
  // false.
  if (!(volume >= 0.0f && volume <= 1.0f)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  // The sound interface and the stored byte change together with the scheduler off. The scheduler
  // is enabled again before the guard object is destroyed at the end of the scope, the reverse of
  // the order they were taken in.
  qstl::os::InterruptsOff interrupts;
  qstl::os::disable_scheduler();
  mMusicVolume = storeVolume(volume, true);
  qstl::os::enable_scheduler();
}

void CommonSaveData::setEffectVolume(float volume) {
  if (!(volume >= 0.0f && volume <= 1.0f)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  qstl::os::InterruptsOff interrupts;
  qstl::os::disable_scheduler();
  mEffectVolume = storeVolume(volume, false);
  qstl::os::enable_scheduler();
}

void CommonSaveData::setDeflicker(bool on) {
  // The choice is stored even when progressive mode overrides the filter below, so
  // reapplyDeflicker() can bring it back after the mode changes.
  mDeflicker = on ? 1 : 0;
  static const std::uint8_t kProgressive[7] = {0, 0, 21, 22, 21, 0, 0};
  static const std::uint8_t kOn[7] = {7, 7, 12, 12, 12, 7, 7};
  static const std::uint8_t kOff[7] = {16, 0, 0, 48, 0, 0, 0};
  const std::uint8_t* filter = qstl::progressive_mode() != 0 ? kProgressive : on ? kOn : kOff;
  vesper::vi::VideoMode* mode = System::getRenderModeRecord();
  // Writes into the shared render mode record only; no video call is made here.
  std::memcpy(mode->v_filter, filter, 7);
}

void CommonSaveData::reapplyDeflicker() {
  if (sys == nullptr || sys->mCommonSaveData == nullptr) return;
  sys->mCommonSaveData->setDeflicker(sys->mCommonSaveData->mDeflicker != 0);
}

void CommonSaveData::applyPortSettings(bool stereo, float musicVolume, float effectVolume,
                                       bool rumble) {
  if (sys == nullptr || sys->mCommonSaveData == nullptr) return;
  CommonSaveData* data = sys->mCommonSaveData;
  // The settings know mono and stereo only: surround stays surround.
  if (stereo && data->mSoundMode == 2) {
    data->setSoundMode2();
  } else if (stereo) {
    data->setSoundMode1();
  } else {
    data->setSoundMode0();
  }
  // The volume setters panic outside 0 to 1, so port values are clamped first: 1.2 becomes 1.
  auto clamp01 = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
  data->setMusicVolume(clamp01(musicVolume));
  data->setEffectVolume(clamp01(effectVolume));
  data->mRumble = rumble ? 1 : 0;
  if (Game::rumbleMgr != nullptr) Game::rumbleMgr->mEnabled = data->mRumble;
}
