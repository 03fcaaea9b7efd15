// The play data, its card form and its play-time clock.
#include "Game/PlayData.h"

#include "Game/GeneratorCache.h"
#include "sysCommonU/Stream.h"
#include "vesper/os/time.h"

namespace Game {

namespace {
constexpr const char* kGeneratorCacheTitle = "* ジェネレータキャッシュ/GeneratorCache *";
}  // namespace

PlayData* playData = nullptr;

PlayData::PlayData() { reset(); }

void PlayData::reset() {
  mInCave = 0;
  mCaveId = 0;
  mCaveIndex = 0;
  mMoney = 0;
  mTreasureCount = 0;
  mBootContainers = 0;
  mMetColours = 0;
  mInitGeneratorsDone = 0;
  for (int i = 0; i < kAreaCount; ++i) {
    mNonLoopGeneratorFlags[i] = 0;
    mLoopGeneratorFlags[i] = 0;
  }
  for (int i = 0; i < kColourCount; ++i) {
    mCaveTuffs[i] = 0;
    mSurfaceTuffs[i] = 0;
  }
  restartClock();
}

void PlayData::restartClock() { mClockStart = vesper::os::get_time(); }

std::uint32_t PlayData::getPlayMinutes() const {
  const std::int64_t elapsed = vesper::os::get_time() - mClockStart;
  if (elapsed <= 0) return 0;
  return static_cast<std::uint32_t>(elapsed / (vesper::os::kTicksPerSecond * 60));
}

std::int32_t PlayData::getTuffCount(int colour) const {
  if (colour < 0 || colour >= kColourCount) return 0;
  return mInCave != 0 ? mCaveTuffs[colour] : mSurfaceTuffs[colour];
}

void PlayData::write(Stream& stream) {
  stream.writeByte(mInCave);
  stream.writeInt(static_cast<std::int32_t>(mCaveId));
  stream.writeInt(mCaveIndex);
  stream.writeInt(mMoney);
  stream.writeInt(mTreasureCount);
  for (int i = 0; i < kColourCount; ++i) stream.writeInt(mSurfaceTuffs[i]);
  for (int i = 0; i < kColourCount; ++i) stream.writeInt(mCaveTuffs[i]);
  writeGeneratorCache(stream);
}

void PlayData::read(Stream& stream) {
  mInCave = stream.readByte();
  mCaveId = static_cast<std::uint32_t>(stream.readInt());
  mCaveIndex = stream.readInt();
  mMoney = stream.readInt();
  mTreasureCount = stream.readInt();
  for (int i = 0; i < kColourCount; ++i) mSurfaceTuffs[i] = stream.readInt();
  for (int i = 0; i < kColourCount; ++i) mCaveTuffs[i] = stream.readInt();
  readGeneratorCache(stream);
  restartClock();
}

bool PlayData::hasBootContainer(int colour) const {
  if (colour < 0 || colour >= 8 || colour == 3 || colour == 4) return false;
  return (mBootContainers & (1u << colour)) != 0;
}

bool PlayData::isTuffColorMet(int colour) const {
  if (colour == 5) return true;
  if (colour < 0 || colour >= 8) return false;
  return (mMetColours & (1u << colour)) != 0;
}

namespace {
bool markable(int course, int entry) { return course >= 0 && course < PlayData::kAreaCount && entry >= 0 && entry < 32; }
}  // namespace

bool PlayData::isLimitGenLoaded(bool loop, int course, int entry) const {
  if (!markable(course, entry)) return false;
  const std::uint32_t flags = loop ? mLoopGeneratorFlags[course] : mNonLoopGeneratorFlags[course];
  return (flags & (1u << entry)) != 0;
}

void PlayData::setLimitGenLoaded(bool loop, int course, int entry) {
  if (!markable(course, entry)) return;
  (loop ? mLoopGeneratorFlags[course] : mNonLoopGeneratorFlags[course]) |= 1u << entry;
}

bool PlayData::isInitGeneratorsDone(int course) const {
  return markable(course, 0) && (mInitGeneratorsDone & (1u << course)) != 0;
}

void PlayData::setInitGeneratorsDone(int course) {
  if (markable(course, 0)) mInitGeneratorsDone = static_cast<std::uint8_t>(mInitGeneratorsDone | (1u << course));
}

void PlayData::writeGeneratorCache(Stream& stream) {
  if (generatorCache == nullptr) return;
  stream.beginTextGroup(kGeneratorCacheTitle);
  generatorCache->write(stream);
  stream.endTextGroup();
}

void PlayData::readGeneratorCache(Stream& stream) {
  if (generatorCache != nullptr) generatorCache->read(stream);
}

}  // namespace Game
