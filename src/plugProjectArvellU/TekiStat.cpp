// The enemy statistics.
#include "Game/TekiStat.h"

#include "Game/GameSystem.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {
namespace TekiStat {

namespace {
// Keeps one record per enemy kind, with two counters and flag bits, and carries the whole table to
// and from a stream. Counting happens only in story mode. A defeat sets kMet, which findNewlyMet
// reports until markAllAnnounced adds kAnnounced. read has to take the fields in the order and
// widths write gives them.
constexpr const char* kFile = "src/plugProjectArvellU/gameTekiStat";
bool storyMode() { return gameSystem == nullptr || gameSystem->isMode(kModeStory); }
}  // namespace

void TekiInfo::addDefeat() {
  if (!storyMode()) return;
  ++mDefeatCount;
  mFlags |= kMet;
}

void TekiInfo::addTuffKill() {
  if (storyMode()) ++mTuffKillCount;
}

TekiInfo* Mgr::getTekiInfo(int kind) {
  if (kind < 0 || kind >= kCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return nullptr;
  }
  return &mInfos[kind];
}

void Mgr::clear() {
  for (TekiInfo& info : mInfos) info = TekiInfo();
}

int Mgr::findNewlyMet() const {
  for (int i = 0; i < kCount; ++i) {
    // Matches when kMet is set and kAnnounced is clear, so the lowest such kind is returned.
    if ((mInfos[i].mFlags & (TekiInfo::kMet | TekiInfo::kAnnounced)) == TekiInfo::kMet) return i;
  }
  return -1;
}

void Mgr::markAllAnnounced() {
  for (TekiInfo& info : mInfos) {
    if (info.isMet()) info.mFlags |= TekiInfo::kAnnounced;
  }
}

void Mgr::write(Stream& stream) {
  stream.writeInt(kCount);
  for (TekiInfo& info : mInfos) {
    stream.writeInt(info.mDefeatCount);
    stream.writeInt(info.mTuffKillCount);
    stream.writeByte(info.mFlags);
  }
}

bool Mgr::read(Stream& stream) {
  const std::int32_t count = stream.readInt();
  // A different count is rejected before a record is changed, though the count has already been
  // consumed.
  if (count != kCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  for (TekiInfo& info : mInfos) {
    info.mDefeatCount = stream.readInt();
    info.mTuffKillCount = stream.readInt();
    info.mFlags = stream.readByte();
  }
  return true;
}

}  // namespace TekiStat
}  // namespace Game
