// File: TSSystem/BankMgr.h
//
// Instrument banks and wave loading. The bank manager takes the bank lists
// out of the audio description while the kit parses it at start-up and
// registers and links every bank with the kit. A sound scene's wave loader
// loads its wave scenes (wave groups of wave bank 0) on the kit's audio
// task thread when the scene loads and unloads them when it is deleted.
// Game thread; load completions on the audio task thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace QAInter {
class AudioSetupFile;
}

namespace TSSystem {

struct LoadStatus;

class BankMgr : public QKRDisposer {
 public:
  struct Entry {
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t link;
  };

  static BankMgr* createInstance();
  ~BankMgr() override;
  // Installs the section hooks into the kit's description parser.
  void initCallback();

  // Section hooks (kinds 2 and 3): the words after the kind word.
  static bool setInstBankTable(QAInter::AudioSetupFile& file, const std::uint32_t* words, std::uint32_t count);
  static bool setWaveBankTable(QAInter::AudioSetupFile& file, const std::uint32_t* words, std::uint32_t count);
  // The end of the description: every bank registered and linked.
  void loadBanks();

  std::uint8_t mCallbacksInstalled = 0;
  std::uint8_t mLoaded = 0;
  std::uint8_t mInstCount = 0;
  Entry* mInstTable = nullptr;
  std::uint8_t mWaveCount = 0;
  Entry* mWaveTable = nullptr;

  static BankMgr* sInstance;

 private:
  BankMgr() = default;
  static bool takeTable(QAInter::AudioSetupFile& file, const std::uint32_t* words, std::uint32_t count,
                        Entry** table, std::uint8_t* tableCount);
};

class WaveScene {
 public:
  class WaveArea {
   public:
    enum State : std::int32_t { kEmpty = 0, kLoading = 1, kLoaded = 2 };
    virtual ~WaveArea();
    bool load(std::uint16_t bank, std::uint16_t group, LoadStatus* status);
    void erase();
    // The completion on the audio task thread.
    static void onLoaded(void* request);

    LoadStatus* mStatus = nullptr;
    std::uint16_t mBank = 0;
    std::uint16_t mGroup = 0;
    std::uint8_t mLoadKind = 0;
    volatile std::int32_t mState = kEmpty;
  };

  // Unloads area 1, then area 0.
  ~WaveScene();
  bool loadArea(std::uint16_t bank, std::uint16_t group, std::uint32_t area, LoadStatus* status);

  WaveArea mAreas[2];
};

class WaveLoader : public QKRHeapObject {
 public:
  explicit WaveLoader(std::uint8_t waveScene) : mNumbers{waveScene, 255} {}
  virtual ~WaveLoader();
  virtual void loadWave(LoadStatus* status, std::uint32_t area);

  std::uint8_t mNumbers[2];
  WaveScene mScene;
};

}  // namespace TSSystem
