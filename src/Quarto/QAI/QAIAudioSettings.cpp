// The settings' storage and defaults.
#include "Quarto/QAI/QAIAudioSettings.h"

#include "Quarto/QAI/QAIAudioSetupFile.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAIMath.h"
#include "Quarto/QAI/QAISe.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAS/QASKernel.h"

namespace QAInter {

// The list in the .def file is expanded twice, here into definitions and in resetDefaults() into
// assignments, so a setting added there gets both.
#define QAI_SETTING(type, name, value) type AudioSettings::s##name = value;
#include "Quarto/QAI/QAIAudioSettings.def"
BankListHook AudioSettings::sInstBankListHook = &AudioSetupFile::defaultInstBankListHook;
BankListHook AudioSettings::sWaveBankListHook = &AudioSetupFile::defaultWaveBankListHook;
SetupEndHook AudioSettings::sSetupEndHook = nullptr;
QKRHeap* AudioSettings::sAudioHeap = nullptr;

void AudioSettings::setSequencePlayers(std::uint32_t players) {
  sSequencePlayers = players;
  // Two handles per player: 4 players give 8. This replaces a handle count set before.
  sSequenceHandles = players * 2;
}

void AudioSettings::setDolbyBase(std::uint8_t dolby) { sDolbyBase = static_cast<float>(dolby); }

// The engine heap stands in until an audio heap is set; the setup file reader still tests the
// result for null.
QKRHeap* AudioSettings::getAudioHeap() {
  return sAudioHeap != nullptr ? sAudioHeap : QASKernel::getEngineHeap();
}

void AudioSettings::resetDefaults() {
#define QAI_SETTING(type, name, value) s##name = value;
#include "Quarto/QAI/QAIAudioSettings.def"
  sInstBankListHook = &AudioSetupFile::defaultInstBankListHook;
  sWaveBankListHook = &AudioSetupFile::defaultWaveBankListHook;
  sSetupEndHook = nullptr;
  sAudioHeap = nullptr;
}

// Goes beyond the settings: the loaded sound table, the random state, the QAISe hooks and the
// QAIBasic state are reset as well.
void resetProcessState() {
  AudioSettings::resetDefaults();
  soundInfoTable().unload();
  resetRandom();
  QAISe::resetHooks();
  QAIBasic::resetProcessState();
}

}  // namespace QAInter
