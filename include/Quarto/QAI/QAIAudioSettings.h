// File: Quarto/QAI/QAIAudioSettings.h
//
// The settings that the audio system and the sound controls read: counts,
// sizes, distances, curve constants and paths, with compiled-in defaults
// that the game changes before the audio system starts. Also the hooks the
// setup file reader calls. Game thread only.
#pragma once

#include <cstdint>

class QKRHeap;

namespace QAInter {

class AudioSetupFile;

// A bank list of the setup file: `count` entries, each the resolved bank
// data (inside the file) with the bytes the file holds from there on, and
// the entry's other two words.
struct BankListEntry {
  const std::uint8_t* data;
  std::uint32_t available;
  std::uint32_t word1;
  std::uint32_t word2;
};
struct BankList {
  const BankListEntry* entries = nullptr;
  std::uint32_t count = 0;
};

// Hook for codes 2 and 3: the list's words (host order, ending with the 0
// word) and the file. False refuses the file.
using BankListHook = bool (*)(AudioSetupFile& file, const std::uint32_t* words,
                              std::uint32_t entryCount);
// Hook for code 0, run while the file's data is still in memory.
using SetupEndHook = void (*)(AudioSetupFile& file);

class AudioSettings {
 public:
#define QAI_SETTING(type, name, value)            \
  static type get##name() { return s##name; }     \
  static void set##name(type v) { s##name = v; }
#define QAI_SETTING_RO(type, name, value) \
  static type get##name() { return s##name; }
#include "Quarto/QAI/QAIAudioSettings.def"

  // Also sets the sequence handles to twice the players.
  static void setSequencePlayers(std::uint32_t players);
  static void setDolbyBase(std::uint8_t dolby);

  static BankListHook getInstBankListHook() { return sInstBankListHook; }
  static void setInstBankListHook(BankListHook hook) { sInstBankListHook = hook; }
  static BankListHook getWaveBankListHook() { return sWaveBankListHook; }
  static void setWaveBankListHook(BankListHook hook) { sWaveBankListHook = hook; }
  static SetupEndHook getSetupEndHook() { return sSetupEndHook; }
  static void setSetupEndHook(SetupEndHook hook) { sSetupEndHook = hook; }

  // The heap the setup file's tables are copied to: the one set, else the
  // engine heap.
  static QKRHeap* getAudioHeap();
  static void setAudioHeap(QKRHeap* heap) { sAudioHeap = heap; }

  // Every setting and hook back to its default (test harness and restart).
  static void resetDefaults();

 private:
#define QAI_SETTING(type, name, value) static type s##name;
#include "Quarto/QAI/QAIAudioSettings.def"
  static BankListHook sInstBankListHook;
  static BankListHook sWaveBankListHook;
  static SetupEndHook sSetupEndHook;
  static QKRHeap* sAudioHeap;
};

// Settings, hooks and the loaded info table back to their start (test
// harness only).
void resetProcessState();

}  // namespace QAInter
