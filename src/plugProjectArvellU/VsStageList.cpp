// The challenge and versus stage lists.
#include "Game/VsStageList.h"

#include <cstring>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QUtility/QUTConsole.h"
#include "sysCommonU/CNodeList.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/GameConfig.h"

namespace Game {

namespace {

constexpr const char* kFile = "src/plugProjectArvellU/vsStageData";
// An entry takes at least its version, name and 21 counts.
constexpr int kLeastEntryTokens = 23;

// At most 63 characters and the zero.
void readName(Stream& stream, char (&name)[64]) {
  const char* token = stream.isText() ? stream.getNextToken() : "";
  std::strncpy(name, token, sizeof name - 1);
  name[sizeof name - 1] = '\0';
}

// The entry count; -1 when it is negative or the text cannot hold that
// many entries (each one token and a separator at least per field).
int readCount(Stream& stream) {
  const int count = stream.readInt();
  const int remaining = stream.getRemaining();
  if (count < 0 || (remaining >= 0 && count > remaining / (2 * kLeastEntryTokens) + 1)) return -1;
  return count;
}

// A refused text leaves the list empty.
template <typename Data, typename List>
bool readList(List& list, Stream& stream) {
  CNodeList::deleteChildren(list.mRoot);
  const int count = readCount(stream);
  if (count < 0) {
    QUTReport("%s: entry count refused\n", list.getName());
    return false;
  }
  for (int i = 0; i < count && !stream.atEnd(); ++i) {
    auto* data = new Data();
    if (data == nullptr) return false;
    if (!data->read(stream)) {
      QUTReport("%s: stage %d refused\n", list.getName(), i);
      delete data;
      CNodeList::deleteChildren(list.mRoot);
      return false;
    }
    CNodeList::append(list.mRoot, data);
  }
  return true;
}

template <typename List>
bool loadList(List& list, const char* path) {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) {
    QUTReport("%s not found !\n", path);
    return false;
  }
  RamStream stream(file, static_cast<int>(size));
  stream.setTextMode();
  const bool read = list.read(stream);
  QKRHeap::freeFromAnyHeap(file);
  if (!read) QUTReport("%s refused\n", path);
  return read;
}

// The spray counts and each shown colour's tufflets (over its three growth
// stages) the selection screens can show; both stage kinds start a match
// with them, one fall or nest tufflet per count.
bool countsInRange(const char* name, TuffContainer& tufflets, int dope1, int dope0) {
  constexpr int kMaxCount = ChallengeGame::StageData::kMaxCount;
  if (dope1 < 0 || dope1 > kMaxCount || dope0 < 0 || dope0 > kMaxCount) {
    QUTReport("%s: spray counts %d %d outside 0..%d\n", name, dope1, dope0, kMaxCount);
    return false;
  }
  for (int colour = 0; colour < ChallengeGame::StageData::kShownColours; ++colour) {
    std::int64_t sum = 0;
    bool negative = false;
    for (int stage = 0; stage < TuffContainer::kStages; ++stage) {
      const std::int32_t count = tufflets.getCount(colour, stage);
      negative = negative || count < 0;
      sum += count;
    }
    if (negative || sum > kMaxCount) {
      QUTReport("%s: tufflets of colour %d outside 0..%d\n", name, colour, kMaxCount);
      return false;
    }
  }
  return true;
}

CNode* stageAt(CNode& root, int index) {
  if (index < 0 || index >= root.getChildCount()) {
    Sys::panic(kFile, __LINE__, "illegal stage index %d\n", index);
    return nullptr;
  }
  return root.getChildAt(index);
}

}  // namespace

namespace ChallengeGame {

StageData::StageData() : CNode("challengeStage") {}

StageData::~StageData() { QKRHeap::freeFromAnyHeap(mFloorTimes); }

bool StageData::read(Stream& stream) {
  const auto version = static_cast<std::uint32_t>(stream.readInt());
  readName(stream, mCaveInfoName);
  mTuffContainer.read(stream);
  if (version >= 1) {
    mTimeLimit = stream.readFloat();
    mDopeCount1 = stream.readInt();
    mDopeCount0 = stream.readInt();
  }
  if (version >= 2) {
    mFloorCount = stream.readInt();
    mExtraValue = stream.readInt();
  }
  if (version >= 3) mNameNumber = stream.readInt();
  // The floor times are allocated for the count: one outside the bound,
  // or (with a table) more times than the rest of the text holds, is
  // refused first.
  const int remaining = stream.getRemaining();
  if (mFloorCount < 1 || mFloorCount > kMaxFloorCount) {
    QUTReport("%s: floor count %d outside 1..%d\n", mCaveInfoName, mFloorCount, kMaxFloorCount);
    return false;
  }
  if (!countsInRange(mCaveInfoName, mTuffContainer, mDopeCount1, mDopeCount0)) return false;
  if (version >= 4 && remaining >= 0 && mFloorCount > remaining / 2 + 1) {
    QUTReport("%s: %d floor times past the end of the text\n", mCaveInfoName, mFloorCount);
    return false;
  }
  QKRHeap::freeFromAnyHeap(mFloorTimes);
  mFloorTimes = static_cast<float*>(QKRHeap::alloc(sizeof(float) * static_cast<std::uint32_t>(mFloorCount), 4, nullptr));
  if (mFloorTimes == nullptr) return false;
  for (int i = 0; i < mFloorCount; ++i) mFloorTimes[i] = version >= 4 ? stream.readFloat() : 100.0f;
  return true;
}

const char* StageList::fileName() {
  return GameConfig::parms.mJolvexVersion() != 0 ? kJolvexFileName : kFileName;
}

StageList::~StageList() { CNodeList::deleteChildren(mRoot); }
bool StageList::read(Stream& stream) { return readList<StageData>(*this, stream); }
bool StageList::load(const char* path) { return loadList(*this, path); }
StageData* StageList::getStageData(int index) { return static_cast<StageData*>(stageAt(mRoot, index)); }

}  // namespace ChallengeGame

namespace VsGame {

bool StageData::read(Stream& stream) {
  const auto version = static_cast<std::uint32_t>(stream.readInt());
  readName(stream, mCaveInfoName);
  mTuffContainer.read(stream);
  mTimeLimit = stream.readFloat();
  mDopeCount1 = stream.readInt();
  mDopeCount0 = stream.readInt();
  if (version >= 2) mNameNumber = stream.readInt();
  if (version >= 3) readName(stream, mLayoutName);
  if (version >= 4) mYellowMarbleCount = stream.readInt();
  return countsInRange(mCaveInfoName, mTuffContainer, mDopeCount1, mDopeCount0);
}

StageList::~StageList() { CNodeList::deleteChildren(mRoot); }
bool StageList::read(Stream& stream) { return readList<StageData>(*this, stream); }
bool StageList::load(const char* path) { return loadList(*this, path); }
StageData* StageList::getStageData(int index) { return static_cast<StageData*>(stageAt(mRoot, index)); }

}  // namespace VsGame
}  // namespace Game
