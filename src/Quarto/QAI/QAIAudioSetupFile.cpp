// The audio setup file reader. A first pass checks the whole command
// grammar against the file's length without writing anything, so a
// malformed file is refused untouched; then the command words are turned to
// host order in place and walked, each table copied to the audio heap.
#include "Quarto/QAI/QAIAudioSetupFile.h"

#include <cstdio>
#include <cstring>

#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QAS/QASKernel.h"
#include "qstl/dvd/dvd.h"

namespace QAInter {
namespace {

// Commands 1 and 4 to 8 are followed by three words, 2 and 3 by a list of three-word groups. An
// unknown code is passed over up to its first zero word.
enum : std::uint32_t {
  kEnd = 0,
  kInfoTable = 1,
  kInstBanks = 2,
  kWaveBanks = 3,
  kSkipped = 4,
  kStreamTable = 5,
  kCategoryTable = 6,
  kSystemTable = 7,
  kSystemBlock = 8,
};

// Lets validate() run on a raw file or on one already converted. Raw words are put together from
// bytes, so 0, 0, 1, 4 gives 260.
std::uint32_t readWord(const std::uint32_t* words, std::uint32_t i, bool hostOrder) {
  std::uint32_t w;
  std::memcpy(&w, words + i, 4);
  if (hostOrder) return w;
  std::uint8_t b[4];
  std::memcpy(b, &w, 4);
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
         b[3];
}

void convertWord(std::uint32_t* words, std::uint32_t i) {
  const std::uint32_t w = readWord(words, i, false);
  std::memcpy(words + i, &w, 4);
}

bool inFile(std::uint32_t offset, std::uint32_t size, std::uint32_t fileSize) {
  // Subtracting after the first test keeps the check from wrapping: offset 16 plus size 0xFFFFFFF8
  // would add up to 8 and pass as a sum.
  return offset <= fileSize && size <= fileSize - offset;
}

// Bytes copied for command 8: the size rounded down to 16 plus one more
// 16-byte unit.
std::uint32_t systemBlockCopySize(std::uint32_t size) { return (size & 0xFFF0u) + 16; }

}  // namespace

// Only an end command inside the words gives true. walk() and the conversion in parse() index
// without bounds checks of their own and depend on the tests made here.
bool AudioSetupFile::validate(const std::uint32_t* words, std::uint32_t count,
                              bool hostOrder) const {
  std::uint32_t i = 0;
  while (true) {
    if (i >= count) return false;  // no end command
    const std::uint32_t code = readWord(words, i++, hostOrder);
    switch (code) {
      case kEnd:
        return true;
      case kInfoTable:
      case kSkipped:
      case kStreamTable:
      case kCategoryTable:
      case kSystemTable:
      case kSystemBlock: {
        if (count - i < 3) return false;
        const std::uint32_t offset = readWord(words, i, hostOrder);
        const std::uint32_t size = readWord(words, i + 1, hostOrder);
        i += 3;
        // walk() makes no use of command 4's offset and size, so they may hold anything.
        if (code == kSkipped) break;
        // Command 8 copies up to 16 bytes past its size: those bytes are
        // taken from the file only as far as it goes, so the size alone is
        // checked here.
        if (!inFile(offset, size, mFileSize)) return false;
        if (code == kInfoTable && size < kInfoHeaderSize) return false;
        if (code == kCategoryTable) {
          if (size < 4) return false;
          // Table contents are not converted with the command words, so this count is big-endian
          // whatever hostOrder says.
          const std::uint32_t rows = [&] {
            std::uint8_t b[4];
            std::memcpy(b, mFile + offset, 4);
            return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                   (std::uint32_t{b[2]} << 8) | b[3];
          }();
          // Dividing avoids an overflow from a huge count: a size of 20 allows (20 - 4) / 4 = 4
          // rows.
          if (rows > (size - 4) / 4) return false;
        }
        break;
      }
      case kInstBanks:
      case kWaveBanks:
        while (true) {
          if (i >= count) return false;
          const std::uint32_t first = readWord(words, i, hostOrder);
          // A zero first word ends the list, alone and without the other two words of a group.
          if (first == 0) {
            ++i;
            break;
          }
          if (count - i < 3) return false;
          if (first >= mFileSize) return false;
          i += 3;
        }
        break;
      default:
        while (true) {
          if (i >= count) return false;
          if (readWord(words, i++, hostOrder) == 0) break;
        }
        break;
    }
  }
}

bool AudioSetupFile::copyBlock(std::uint32_t offset, std::uint32_t size, std::uint32_t copySize,
                               SetupBlock* out) {
  *out = SetupBlock{};
  // An empty table is a success with null data and size 0.
  if (copySize == 0) return true;
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr) return false;
  void* block = QKRHeap::allocFrom(copySize, 4, heap);
  if (block == nullptr) return false;
  // The heap hands out zeroed blocks; a copy longer than the file keeps
  // zeros past its end.
  const std::uint32_t available = mFileSize - offset;
  // For command 8, a size of 100 at the file's end asks for 96 + 16 = 112 bytes: 100 are copied
  // and 12 stay zero.
  std::memcpy(block, mFile + offset, copySize < available ? copySize : available);
  out->data = static_cast<const std::uint8_t*>(block);
  out->size = copySize;
  (void)size;
  return true;
}

// Needs words in host order that validate() has accepted. Commands run in file order, and the
// first failure ends the walk.
bool AudioSetupFile::walk(const std::uint32_t* words, std::uint32_t count) {
  std::uint32_t i = 0;
  while (i < count) {
    const std::uint32_t code = words[i++];
    switch (code) {
      case kEnd:
        // The hook runs at the end command, when the tables and bank lists before it have been
        // handled.
        if (SetupEndHook hook = AudioSettings::getSetupEndHook()) hook(*this);
        return true;
      case kInfoTable:
      case kSkipped:
      case kStreamTable:
      case kCategoryTable:
      case kSystemTable:
      case kSystemBlock: {
        const std::uint32_t offset = words[i];
        const std::uint32_t size = words[i + 1];
        i += 3;
        switch (code) {
          case kInfoTable:
            if (!copyBlock(offset, size, size, &mInfoTable)) return false;
            // The table is loaded from the heap copy, because load() frees the file once parse()
            // returns.
            if (!soundInfoTable().load(mInfoTable.data, mInfoTable.size)) return false;
            break;
          case kStreamTable:
            if (!copyBlock(offset, size, size, &mStreamTable)) return false;
            break;
          case kCategoryTable:
            if (!copyBlock(offset, size, size, &mCategoryTable)) return false;
            AudioSettings::setEffectCategorySets(
                (std::uint32_t{mCategoryTable.data[0]} << 24) |
                (std::uint32_t{mCategoryTable.data[1]} << 16) |
                (std::uint32_t{mCategoryTable.data[2]} << 8) | mCategoryTable.data[3]);
            break;
          case kSystemTable:
            if (!copyBlock(offset, size, size, &mSystemTable)) return false;
            break;
          case kSystemBlock:
            if (!copyBlock(offset, size, systemBlockCopySize(size), &mSystemBlock)) return false;
            break;
          default:
            break;
        }
        break;
      }
      case kInstBanks:
      case kWaveBanks: {
        const std::uint32_t start = i;
        while (words[i] != 0) i += 3;
        const std::uint32_t entries = (i - start) / 3;
        ++i;
        BankListHook hook = code == kInstBanks ? AudioSettings::getInstBankListHook()
                                               : AudioSettings::getWaveBankListHook();
        // No hook means the list is skipped; a hook that returns false fails the whole file.
        if (hook != nullptr && !hook(*this, words + start, entries)) return false;
        break;
      }
      default:
        while (words[i++] != 0) {
        }
        break;
    }
  }
  // Reached only without an end command, which validate() has ruled out.
  return false;
}

bool AudioSetupFile::parse(void* data, std::uint32_t size) {
  if (data == nullptr) return false;
  auto* words = static_cast<std::uint32_t*>(data);
  const std::uint32_t count = size / 4;
  // The words of this block are already in host order from an earlier parse; swapping them again
  // would undo that.
  const bool converted = mConverted == data;
  mFile = static_cast<const std::uint8_t*>(data);
  mFileSize = size;
  bool ok = validate(words, count, converted);
  if (ok && !converted) {
    // Same grammar as the walk: only the command words change.
    std::uint32_t i = 0;
    while (true) {
      // Each code must be converted before it is tested, since it decides how many words follow.
      convertWord(words, i);
      const std::uint32_t code = words[i++];
      if (code == kEnd) break;
      if (code == kInfoTable || (code >= kSkipped && code <= kSystemBlock)) {
        for (int k = 0; k < 3; ++k) convertWord(words, i++);
      } else if (code == kInstBanks || code == kWaveBanks) {
        while (true) {
          convertWord(words, i);
          if (words[i] == 0) {
            ++i;
            break;
          }
          // Converted only after the first word proves non-zero: behind a closing zero the next
          // command begins, and its words would be swapped twice.
          convertWord(words, i + 1);
          convertWord(words, i + 2);
          i += 3;
        }
      } else {
        while (true) {
          convertWord(words, i);
          if (words[i++] == 0) break;
        }
      }
    }
    mConverted = data;
  }
  if (ok) {
    // Cleared only after validation, so a refused file leaves the earlier tables in place.
    mInfoTable = mStreamTable = mCategoryTable = mSystemTable = mSystemBlock = SetupBlock{};
    mInstBanks = mWaveBanks = BankList{};
    ok = walk(words, count);
  }
  // The file pointer holds only for the length of the parse, which is when the hooks run.
  mFile = nullptr;
  mFileSize = 0;
  return ok;
}

bool AudioSetupFile::resolveList(AudioSetupFile& file, const std::uint32_t* words,
                                 std::uint32_t entryCount, BankList* out) {
  *out = BankList{};
  if (entryCount == 0) return true;
  QKRHeap* heap = AudioSettings::getAudioHeap();
  if (heap == nullptr) return false;
  auto* entries = static_cast<BankListEntry*>(
      QKRHeap::allocFrom(static_cast<std::uint32_t>(sizeof(BankListEntry)) * entryCount, 8, heap));
  if (entries == nullptr) return false;
  for (std::uint32_t n = 0; n < entryCount; ++n) {
    std::uint32_t w[3];
    std::memcpy(w, words + 3 * n, sizeof w);
    if (w[0] >= file.getFileSize()) return false;
    // An entry points into the file itself and is bounded by the bytes left: offset 256 in a
    // 1000-byte file leaves 744.
    entries[n] = BankListEntry{file.getFileData() + w[0], file.getFileSize() - w[0], w[1], w[2]};
  }
  // Filled in last, so a bad offset leaves the list empty rather than half made.
  out->entries = entries;
  out->count = entryCount;
  return true;
}

bool AudioSetupFile::defaultInstBankListHook(AudioSetupFile& file, const std::uint32_t* words,
                                             std::uint32_t entryCount) {
  return resolveList(file, words, entryCount, &file.mInstBanks);
}

bool AudioSetupFile::defaultWaveBankListHook(AudioSetupFile& file, const std::uint32_t* words,
                                             std::uint32_t entryCount) {
  return resolveList(file, words, entryCount, &file.mWaveBanks);
}

bool AudioSetupFile::load() {
  QKRHeap* engineHeap = QASKernel::getEngineHeap();
  const char* name = AudioSettings::getSetupFileName();
  if (engineHeap == nullptr || name == nullptr) return false;
  // A negative entry means the name was not found as given; it is then tried behind the resource
  // path.
  if (qstl::dvd::path_to_entry(name) < 0) {
    const char* prefix = AudioSettings::getAudioResPath();
    const std::size_t length = std::strlen(prefix) + std::strlen(name) + 1;
    auto* joined = static_cast<char*>(
        QKRHeap::allocFrom(static_cast<std::uint32_t>(length), 0, engineHeap));
    if (joined == nullptr) return false;
    std::snprintf(joined, length, "%s%s", prefix, name);
    if (qstl::dvd::path_to_entry(joined) < 0) {
      QKRHeap::free(joined, engineHeap);
      return false;
    }
    AudioSettings::setSetupFileName(joined);
    // The joined name is not freed on this path, as the read below still uses it.
    name = joined;
  }
  void* data = nullptr;
  std::uint32_t size = 0;
  QAIBasic::loadFileToHeapTail(name, &data, &size);
  if (data == nullptr) return false;
  const bool ok = parse(data, size);
  // Freed whether or not parse() succeeded; the copied tables are in blocks of their own.
  QAIBasic::freeHeapTail(data);
  // The tail is reused by the next read: a file there is a new block.
  mConverted = nullptr;
  return ok;
}

}  // namespace QAInter
