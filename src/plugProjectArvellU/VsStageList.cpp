// The challenge and versus stage lists.
#include "Game/VsStageList.h"

#include <cstring>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "sysCommonU/CNodeList.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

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

// The entry count, refused when the text cannot hold that many entries.
int readCount(Stream& stream) {
  const int count = stream.readInt();
  const int remaining = stream.getRemaining();
  if (count < 0 || (remaining >= 0 && count > remaining / (2 * kLeastEntryTokens) + 1)) return 0;
  return count;
}

template <typename Data, typename List>
void readList(List& list, Stream& stream) {
  const int count = readCount(stream);
  for (int i = 0; i < count && !stream.atEnd(); ++i) {
    auto* data = new Data();
    if (data == nullptr) return;
    data->read(stream);
    CNodeList::append(list.mRoot, data);
  }
}

template <typename List>
bool loadList(List& list, const char* path) {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) return false;
  RamStream stream(file, static_cast<int>(size));
  stream.setTextMode();
  list.read(stream);
  QKRHeap::freeFromAnyHeap(file);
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

void StageData::read(Stream& stream) {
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
  // A floor count the text cannot hold is one floor.
  const int remaining = stream.getRemaining();
  if (mFloorCount < 1 || mFloorCount > 128 || (version >= 4 && remaining >= 0 && mFloorCount > remaining / 2 + 1)) {
    mFloorCount = 1;
  }
  QKRHeap::freeFromAnyHeap(mFloorTimes);
  mFloorTimes = static_cast<float*>(QKRHeap::alloc(sizeof(float) * static_cast<std::uint32_t>(mFloorCount), 4, nullptr));
  if (mFloorTimes == nullptr) return;
  for (int i = 0; i < mFloorCount; ++i) mFloorTimes[i] = version >= 4 ? stream.readFloat() : 100.0f;
}

StageList::~StageList() { CNodeList::deleteChildren(mRoot); }
void StageList::read(Stream& stream) { readList<StageData>(*this, stream); }
bool StageList::load(const char* path) { return loadList(*this, path); }
StageData* StageList::getStageData(int index) { return static_cast<StageData*>(stageAt(mRoot, index)); }

}  // namespace ChallengeGame

namespace VsGame {

void StageData::read(Stream& stream) {
  const auto version = static_cast<std::uint32_t>(stream.readInt());
  readName(stream, mCaveInfoName);
  mTuffContainer.read(stream);
  mTimeLimit = stream.readFloat();
  mDopeCount1 = stream.readInt();
  mDopeCount0 = stream.readInt();
  if (version >= 2) mNameNumber = stream.readInt();
  if (version >= 3) readName(stream, mLayoutName);
  if (version >= 4) mYellowMarbleCount = stream.readInt();
}

StageList::~StageList() { CNodeList::deleteChildren(mRoot); }
void StageList::read(Stream& stream) { readList<StageData>(*this, stream); }
bool StageList::load(const char* path) { return loadList(*this, path); }
StageData* StageList::getStageData(int index) { return static_cast<StageData*>(stageAt(mRoot, index)); }

}  // namespace VsGame
}  // namespace Game
