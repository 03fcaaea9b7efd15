// File: Quarto/QAI/QAIAudioSetupFile.h
//
// The audio setup file: 32-bit big-endian command words, each a code and its
// arguments, that name the sound info table, the bank lists, the stream
// file table, the effect category table and two tables for the audio
// system. The command words are converted to host order in place once; the
// blocks they point to stay big-endian and are copied to the audio heap.
// Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QAI/QAIAudioSettings.h"

namespace QAInter {

struct SetupBlock {
  const std::uint8_t* data = nullptr;
  std::uint32_t size = 0;
};

class AudioSetupFile {
 public:
  // Finds the file named by the setup file name (else under the audio
  // resource folder, which then becomes the stored name), reads it whole
  // into the tail of the engine heap, parses it and releases the tail.
  // False when neither name is on the disc, the read fails or the file is
  // refused.
  bool load();

  // Converts (once per data block) and walks the commands. False, with
  // nothing handed on, for a file whose commands run past its end, that has
  // no end command, whose offsets and sizes leave the file, or whose copies
  // do not fit the audio heap. `data` must be 4-aligned and writable.
  bool parse(void* data, std::uint32_t size);

  // What the last accepted file gave (copies on the audio heap).
  const SetupBlock& getInfoTable() const { return mInfoTable; }
  const SetupBlock& getStreamTable() const { return mStreamTable; }
  const SetupBlock& getCategoryTable() const { return mCategoryTable; }
  const SetupBlock& getSystemTable() const { return mSystemTable; }
  const SetupBlock& getSystemBlock() const { return mSystemBlock; }
  const BankList& getInstBanks() const { return mInstBanks; }
  const BankList& getWaveBanks() const { return mWaveBanks; }

  // The file being parsed (for the list and end hooks).
  const std::uint8_t* getFileData() const { return mFile; }
  std::uint32_t getFileSize() const { return mFileSize; }

  // The default list hooks: copy the list to the audio heap and resolve each
  // entry's offset to the bank data in the file. False for an offset outside
  // the file or a full heap.
  static bool defaultInstBankListHook(AudioSetupFile& file, const std::uint32_t* words,
                                      std::uint32_t entryCount);
  static bool defaultWaveBankListHook(AudioSetupFile& file, const std::uint32_t* words,
                                      std::uint32_t entryCount);

 private:
  bool validate(const std::uint32_t* words, std::uint32_t count, bool hostOrder) const;
  bool walk(const std::uint32_t* words, std::uint32_t count);
  bool copyBlock(std::uint32_t offset, std::uint32_t size, std::uint32_t copySize,
                 SetupBlock* out);
  static bool resolveList(AudioSetupFile& file, const std::uint32_t* words,
                          std::uint32_t entryCount, BankList* out);

  const std::uint8_t* mFile = nullptr;
  std::uint32_t mFileSize = 0;
  const void* mConverted = nullptr;
  SetupBlock mInfoTable;
  SetupBlock mStreamTable;
  SetupBlock mCategoryTable;
  SetupBlock mSystemTable;
  SetupBlock mSystemBlock;
  BankList mInstBanks;
  BankList mWaveBanks;
};

}  // namespace QAInter
