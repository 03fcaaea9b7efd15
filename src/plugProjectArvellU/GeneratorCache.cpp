// The generator cache: the course records in one arena, the day-end save
// of generators, creatures and tuff heads in the compact form, the
// day-start restore and compaction, and the save form in the play data.
#include "Game/GeneratorCache.h"

#include <cstdio>
#include <cstring>

#include "Game/BaseItem.h"
#include "Game/Creature.h"
#include "Game/Generator.h"
#include "Game/StageList.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

// Carries a course's generators, creatures and tuff heads from one day to the next in a single
// memory arena, and moves that arena to and from a stream. A live course owns one packed run of
// bytes, with generators first, then creatures, then tuff heads, and the free space is the tail
// behind the last run. Records move between a free and a live list, and that membership is their
// state. saveCourse fills a run at the tail; beginDay turns it back into objects and then closes
// the gap. Generators and creatures are written and read under the shared Generator::sCompactMode
// flag, so both sides must set it alike.
GeneratorCache* generatorCache = nullptr;

namespace {

constexpr const char* kFile = "gameGeneratorCache";
// One byte plus three 4-byte floats make 13. countTuffheads reads the same layout field by field,
// so a change to the record has to reach both places.
constexpr int kTuffheadRecord = 13;  // head byte and a position

// Compact mode on for the scope.
struct CompactScope {
  // Leaving a scope sets the flag to false whatever it was on entry, so scopes must not be nested.
  CompactScope() { Generator::sCompactMode = true; }
  ~CompactScope() { Generator::sCompactMode = false; }
};

template <typename F>
void forEachChild(CNode& list, F&& f) {
  CNode* node = list.getChild();
  while (node != nullptr) {
    // The next node is fetched before the call because the callback may unlink or delete the
    // current one.
    CNode* next = node->getNext();
    f(node);
    node = next;
  }
}

}  // namespace

// Leaves the course index and the offset alone; beginSave sets the offset just before calling
// this.
void CourseCache::clearCounts() {
  mSize = 0;
  mGeneratorCount = 0;
  mGeneratorBytes = 0;
  mCreatureCount = 0;
  mCreatureBytes = 0;
  mTuffheadCount = 0;
  mTuffheadBytes = 0;
}

GeneratorCache::GeneratorCache(int courseCount) {
  // Clamped to 0..kMaxCourses, the room in mRecords; a negative count gives a cache without
  // courses.
  mCourseCount = courseCount < 0 ? 0 : (courseCount > kMaxCourses ? kMaxCourses : courseCount);
  for (int i = 0; i < mCourseCount; ++i) {
    mRecords[i] = new CourseCache(i);
    mFree.add(mRecords[i]);
  }
  mArena = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(kHeapSize), 32, nullptr));
  // The arena may be null after a failed allocation, which is why the methods that touch its bytes
  // test it first.
  if (mArena != nullptr) std::memset(mArena, 0, kHeapSize);
}

GeneratorCache::~GeneratorCache() {
  clearGenerators();
  for (CourseCache*& record : mRecords) {
    if (record != nullptr) record->remove();
    delete record;
    record = nullptr;
  }
  QKRHeap::freeFromAnyHeap(mArena);
  if (generatorCache == this) generatorCache = nullptr;
}

CourseCache* GeneratorCache::recordOf(int courseIndex) {
  return courseIndex >= 0 && courseIndex < mCourseCount ? mRecords[courseIndex] : nullptr;
}

// Being live means being linked in mLive. A record that read() has set aside is in neither list,
// so neither this nor findFree returns it.
CourseCache* GeneratorCache::findLive(int courseIndex) {
  CourseCache* record = recordOf(courseIndex);
  return record != nullptr && record->getParent() == &mLive ? record : nullptr;
}

CourseCache* GeneratorCache::findFree(int courseIndex) {
  CourseCache* record = recordOf(courseIndex);
  return record != nullptr && record->getParent() == &mFree ? record : nullptr;
}

// Forgets the saved courses without wiping the arena: the whole heap counts as free again and
// later saves write over the old bytes. It collects records from mLive only, so a record in
// neither list must be put back by the caller.
void GeneratorCache::clearAll() {
  forEachChild(mLive, [this](CNode* node) {
    node->remove();
    mFree.add(node);
  });
  clearGenerators();
  mFreeOffset = 0;
  mFreeSize = mHeapSize;
  mCurrent = nullptr;
}

void GeneratorCache::clearGenerators() {
  forEachChild(mGenerators, [](CNode* node) {
    auto* generator = static_cast<Generator*>(node);
    node->remove();
    // Restored generators belong to the cache; the files' to their managers.
    if (generator->mFromFile == 0) delete generator;
  });
  mRestoredCount = 0;
}

void GeneratorCache::addGenerator(Generator* generator) {
  if (generator == nullptr || mRestoredCount >= kMaxRestored) return;
  // A node hangs in one list at a time, so it leaves its former parent before it joins this one.
  if (generator->getParent() != nullptr) generator->remove();
  mGenerators.add(generator);
}

// Finds the generator a creature record refers to. File generators share the list and can carry an
// index from an earlier save, so they are passed over.
Generator* GeneratorCache::restoredAt(int index) {
  for (CNode* node = mGenerators.getChild(); node != nullptr; node = node->getNext()) {
    auto* generator = static_cast<Generator*>(node);
    if (generator->mFromFile == 0 && generator->mCacheIndex == index) return generator;
  }
  return nullptr;
}

void GeneratorCache::restoreGenerators(int courseIndex) {
  mCurrent = findLive(courseIndex);
  if (mCurrent == nullptr || mArena == nullptr) return;
  // The stream is bounded to the generator part of the run, so reading cannot stray into the
  // creature bytes behind it.
  RamStream stream(mArena + mCurrent->mOffset, mCurrent->mGeneratorBytes);
  for (int i = 0; i < mCurrent->mGeneratorCount && !stream.atEnd(); ++i) {
    auto* generator = new Generator();
    {
      CompactScope compact;
      generator->read(stream);
    }
    // The position in the run is the same number saveGenerators gave when writing, which lets the
    // indices stored with the creatures find their generators again.
    generator->mCacheIndex = i;
    generator->mFromFile = 0;
    if (mRestoredCount < kMaxRestored) {
      mGenerators.add(generator);
      ++mRestoredCount;
    } else {
      delete generator;
    }
  }
}

void GeneratorCache::registerUseRestored() {
  for (CNode* node = mGenerators.getChild(); node != nullptr; node = node->getNext()) {
    auto* generator = static_cast<Generator*>(node);
    if (generator->mFromFile == 0) generator->registerUse();
  }
}

void GeneratorCache::generateRestored() {
  for (CNode* node = mGenerators.getChild(); node != nullptr; node = node->getNext()) {
    auto* generator = static_cast<Generator*>(node);
    if (generator->mFromFile != 0 || (generator->mFlags & Generator::kRegenerate) == 0) continue;
    // Compact mode makes Generator::generate respect the revival days. With a last generation on
    // day 3 and 2 revival days, the death count is kept on day 4 and reset from day 5 on; in full
    // mode it would be reset on every call.
    CompactScope compact;
    generator->generate();
  }
}

// Reads pairs of a generator index and that creature's own data. No length is stored with a pair,
// so the start of the next one is unknown once a creature could not be loaded, and the loop gives
// up instead of going on.
void GeneratorCache::restoreCreatures(int courseIndex) {
  CourseCache* record = findLive(courseIndex);
  if (record == nullptr || mArena == nullptr) return;
  RamStream stream(mArena + record->mOffset + record->mGeneratorBytes, record->mCreatureBytes);
  for (int i = 0; i < record->mCreatureCount && !stream.atEnd(); ++i) {
    const int index = stream.readInt();
    if (stream.hasFailed()) return;
    Generator* generator = restoredAt(index);
    if (generator == nullptr) {
      Sys::panic(kFile, __LINE__, "no ram generator %d %d\n", i, index);
      return;
    }
    bool exists;
    {
      CompactScope compact;
      exists = generator->loadCreature(stream);
    }
    if (!exists) {
      if (generator->mObject != nullptr) {
        char text[512] = "none";
        generator->mObject->debugText(text);
        text[sizeof text - 1] = '\0';
        Sys::panic(kFile, __LINE__, "loadC[%s](no%d):%s", generator->mObject->mTypeID.mStr, index, text);
      } else {
        Sys::panic(kFile, __LINE__, "loadC(no%d)\n", index);
      }
      return;
    }
  }
}

void GeneratorCache::restoreTuffheads(int courseIndex) {
  CourseCache* record = findLive(courseIndex);
  if (record == nullptr || mArena == nullptr) return;
  RamStream stream(mArena + record->mOffset + record->mGeneratorBytes + record->mCreatureBytes,
                   record->mTuffheadBytes);
  for (int i = 0; i < record->mTuffheadCount && !stream.atEnd(); ++i) {
    ItemTuffhead::Item* head = ItemTuffhead::mgr != nullptr ? ItemTuffhead::mgr->birth() : nullptr;
    if (head == nullptr) {
      // Without a head to load into, the record's bytes are still consumed so that the next one
      // starts in step.
      stream.skipReading(kTuffheadRecord);
      continue;
    }
    ItemTuffhead::InitArg arg;
    arg.mColour = -1;
    arg.mStartSprouted = 1;
    arg.mHead = ItemTuffhead::kLeaf;
    arg.mExitTimer = -1.0f;
    // The defaults go in before loadFromCache, so values from the record are applied after them.
    head->init(&arg);
    head->loadFromCache(stream);
  }
}

// Frees a course's run and slides the later runs down over it. With runs of 100, 50 and 30 bytes,
// freeing the first moves the others from offsets 100 and 150 to 0 and 50, and mFreeOffset drops
// from 180 to 80. This relies on mLive being in offset order.
void GeneratorCache::freeCourse(int courseIndex) {
  CourseCache* record = findLive(courseIndex);
  if (record == nullptr || mArena == nullptr) return;
  const std::int32_t size = record->mSize;
  for (CNode* node = record->getNext(); node != nullptr; node = node->getNext()) {
    auto* later = static_cast<CourseCache*>(node);
    // Source and destination can overlap; copying upwards is correct because the destination lies
    // below the source.
    for (std::int32_t i = 0; i < later->mSize; ++i) mArena[later->mOffset - size + i] = mArena[later->mOffset + i];
    later->mOffset -= size;
  }
  // Unlinked only after the loop, which starts from this record's next node.
  record->remove();
  mFree.add(record);
  mFreeOffset -= size;
  mFreeSize += size;
  // saveCourse takes a null mCurrent as the sign that beginSave failed, and beginSave leaves the
  // pointer untouched on failure, so the freed record must not linger here.
  if (mCurrent == record) mCurrent = nullptr;
}

// The order matters. Generators come back before the creatures that look them up by index, and the
// run is freed last because the restores read from it and freeing overwrites it. Freeing also
// returns the record to mFree, where beginSave expects it at the next save.
void GeneratorCache::beginDay(int courseIndex, void (*readFiles)(void*), void* context) {
  clearGenerators();
  restoreGenerators(courseIndex);
  registerUseRestored();
  if (readFiles != nullptr) readFiles(context);
  generateRestored();
  restoreCreatures(courseIndex);
  restoreTuffheads(courseIndex);
  freeCourse(courseIndex);
}

void GeneratorCache::beginSave(int courseIndex) {
  CourseCache* record = findFree(courseIndex);
  if (record == nullptr) {
    if (findLive(courseIndex) != nullptr) {
      Sys::panic(kFile, __LINE__, "BeginSave::Cache (%d) is alive !\n", courseIndex);
    } else {
      Sys::panic(kFile, __LINE__, "BeginSave::Cache (%d) is invalid !\n", courseIndex);
    }
    return;
  }
  // The record stays in mFree while it is filled; endSave checks this and then moves it. Its run
  // starts at the free tail, behind the live ones.
  mCurrent = record;
  record->mOffset = mFreeOffset;
  record->clearCounts();
}

// An expiry day of -1 means no limit. With expiry day 5 a generator is saved on day 4 but not on
// day 5, although Generator::isExpired turns true only on day 6: it may still generate on its last
// day but is not carried over.
bool GeneratorCache::savable(Generator* generator) {
  if (generator->mExpiryDay != -1 && generatorDay() >= generator->mExpiryDay) return false;
  return generator->needsSave();
}

// Appends what the body writes to the free tail and to the size of mCurrent, which must be set.
// Callers add the returned length to their own part's byte count, so the three parts add up to
// mSize as consistent() demands. The body is a plain function pointer, so its object travels
// through context.
int GeneratorCache::writeAtFree(void (*body)(Stream&, void*), void* context) {
  if (mArena == nullptr || mFreeSize <= 0) {
    Sys::panic(kFile, __LINE__, "RamStream::write out of bounds (pos=%d,bound=%d)\n", 0, 0);
    return 0;
  }
  RamStream stream(mArena + mFreeOffset, mFreeSize);
  {
    CompactScope compact;
    body(stream, context);
  }
  // Capped at the space offered, so mFreeSize cannot drop below zero.
  const int written = stream.mPosition < mFreeSize ? stream.mPosition : mFreeSize;
  mFreeOffset += written;
  mFreeSize -= written;
  mCurrent->mSize += written;
  return written;
}

void GeneratorCache::saveGenerators() {
  if (mCurrent == nullptr) return;
  for (CNode* node = mGenerators.getChild(); node != nullptr; node = node->getNext()) {
    auto* generator = static_cast<Generator*>(node);
    // Cleared for each listed generator first, so an index from an earlier day cannot make
    // saveCreatures write a creature whose generator was not saved this time.
    generator->mCacheIndex = -1;
    if ((generator->mFlags & Generator::kCacheGenerator) == 0 || !savable(generator)) continue;
    // The restore lists at most 80 generators: a course keeps no more.
    if (mCurrent->mGeneratorCount >= kMaxRestored) continue;
    generator->mCacheIndex = mCurrent->mGeneratorCount;
    mCurrent->mGeneratorBytes +=
        writeAtFree([](Stream& s, void* g) { static_cast<Generator*>(g)->write(s); }, generator);
    ++mCurrent->mGeneratorCount;
  }
}

void GeneratorCache::saveCreatures() {
  if (mCurrent == nullptr) return;
  // A creature record is useless without its generator, so both flags are required.
  constexpr std::uint16_t kBoth = Generator::kCacheGenerator | Generator::kCacheCreature;
  for (CNode* node = mGenerators.getChild(); node != nullptr; node = node->getNext()) {
    auto* generator = static_cast<Generator*>(node);
    if ((generator->mFlags & kBoth) != kBoth || generator->mCreature == nullptr || !savable(generator)) continue;
    if (generator->mCacheIndex < 0) continue;
    if (generator->mCacheIndex >= mCurrent->mGeneratorCount) {
      Sys::panic(kFile, __LINE__, "(gen number large %d>=%d\n", generator->mCacheIndex, mCurrent->mGeneratorCount);
      return;
    }
    mCurrent->mCreatureBytes += writeAtFree(
        [](Stream& s, void* g) {
          auto* gen = static_cast<Generator*>(g);
          // restoreCreatures reads this index ahead of the creature's data.
          s.writeInt(gen->mCacheIndex);
          gen->saveCreature(s);
        },
        generator);
    ++mCurrent->mCreatureCount;
  }
}

// Runs last of the three parts, because the restore looks for the heads behind the generator and
// creature bytes.
void GeneratorCache::saveTuffheads() {
  if (mCurrent == nullptr || ItemTuffhead::mgr == nullptr) return;
  ItemTuffhead::mgr->forEach([this](ItemTuffhead::Item& head) {
    if (!head.isAlive()) return;
    // A falling seed is not kept.
    if (head.getStateID() == ItemTuffhead::kFall) {
      head.kill(nullptr);
      return;
    }
    mCurrent->mTuffheadBytes +=
        writeAtFree([](Stream& s, void* h) { static_cast<ItemTuffhead::Item*>(h)->saveToCache(s); }, &head);
    ++mCurrent->mTuffheadCount;
  });
}

void GeneratorCache::endSave() {
  if (mCurrent == nullptr || mCurrent->getParent() != &mFree) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mCurrent->remove();
  // Appending keeps mLive in offset order, since the run was started at the free tail.
  mLive.add(mCurrent);
  mCurrent = nullptr;
}

void GeneratorCache::saveCourse(int courseIndex) {
  beginSave(courseIndex);
  if (mCurrent == nullptr) return;
  saveGenerators();
  saveCreatures();
  saveTuffheads();
  endSave();
}

// Counts heads straight from the saved bytes of live courses without creating items. A course that
// beginDay has restored is freed and so no longer counted here.
int GeneratorCache::countTuffheads(int colour) {
  int count = 0;
  if (mArena == nullptr) return 0;
  for (CNode* node = mLive.getChild(); node != nullptr; node = node->getNext()) {
    auto* record = static_cast<CourseCache*>(node);
    RamStream stream(mArena + record->mOffset + record->mGeneratorBytes + record->mCreatureBytes,
                     record->mTuffheadBytes);
    for (int i = 0; i < record->mTuffheadCount && !stream.atEnd(); ++i) {
      const std::uint8_t head = stream.readByte();
      Vector3f position;
      stream.readVector3(position);
      if (stream.hasFailed()) break;
      // The low four bits hold the colour: a head byte of 0x12 counts for colour 2. A negative
      // colour counts every head.
      if (colour < 0 || (head & 0xF) == colour) ++count;
    }
  }
  return count;
}

int GeneratorCache::countTuffheads() { return countTuffheads(-1); }

// Writes one state byte (0 live, 255 free) and nine numbers per course, then the three heap
// numbers and the whole arena. read() expects exactly this order. The order of mLive is not
// stored; it is rebuilt from the offsets.
void GeneratorCache::write(Stream& stream) {
  for (int i = 0; i < mCourseCount; ++i) {
    CourseCache* record = mRecords[i];
    if (record->getParent() == &mLive) {
      stream.writeByte(0);
      stream.printf("\t# Alive\r\n");
    } else if (record->getParent() == &mFree) {
      stream.writeByte(255);
      stream.printf("\t# Dead\r\n");
    } else {
      Sys::panic(kFile, __LINE__, "no cache : %d\n", i);
      return;
    }
    char title[32];
    std::snprintf(title, sizeof title, "CourseCache %d", i);
    stream.beginTextGroup(title);
    const std::int32_t values[9] = {record->mCourseIndex,   record->mOffset,         record->mSize,
                                    record->mGeneratorCount, record->mGeneratorBytes, record->mCreatureCount,
                                    record->mCreatureBytes,  record->mTuffheadCount,  record->mTuffheadBytes};
    const char* comments[9] = {"# courseindex\r\n",   "# offset\r\n",        "# size\r\n",
                               "# numGenerators\r\n", "# generatorSize\r\n", "# numCreatures\r\n",
                               "# creatureSize\r\n",  "# numTuffheads\r\n",  "# tuffheadSize\r\n"};
    for (int k = 0; k < 9; ++k) {
      stream.writeIndent(stream.mTabCount);
      stream.writeInt(values[k]);
      stream.printf("%s", comments[k]);
    }
    stream.endTextGroup();
  }
  stream.writeInt(mHeapSize);
  stream.printf("\t# heapSize\r\n");
  stream.writeInt(mFreeOffset);
  stream.printf("\t# freeOffset\r\n");
  stream.writeInt(mFreeSize);
  stream.printf("\t# freeSize\r\n");
  for (std::int32_t at = 0; at < mHeapSize; at += 64) {
    stream.writeIndent(stream.mTabCount + 1);
    // Without an arena zeros stand in, so the amount of data stays the same.
    for (std::int32_t i = at; i < at + 64 && i < mHeapSize; ++i) stream.writeByte(mArena != nullptr ? mArena[i] : 0);
    stream.printf("\r\n");
  }
}

// Checks that the live runs tile the arena from 0 to mFreeOffset without gap or overlap. Runs of
// 100 and 50 bytes need offsets 0 and 100 and a free offset of 150. The heap size must equal
// kHeapSize because the arena was allocated with that size.
bool GeneratorCache::consistent() {
  if (mHeapSize != kHeapSize || mFreeOffset < 0 || mFreeSize < 0 || mFreeOffset + mFreeSize != mHeapSize) return false;
  std::int32_t expected = 0;
  for (CNode* node = mLive.getChild(); node != nullptr; node = node->getNext()) {
    auto* r = static_cast<CourseCache*>(node);
    const std::int32_t parts[6] = {r->mGeneratorCount, r->mGeneratorBytes, r->mCreatureCount,
                                   r->mCreatureBytes,  r->mTuffheadCount,  r->mTuffheadBytes};
    for (std::int32_t part : parts) {
      // Each part is bounded on its own, so a negative part cannot hide an oversized one in the
      // sum: 200 and -50 would otherwise pass as 150.
      if (part < 0 || part > kHeapSize) return false;
    }
    if (r->mOffset != expected || r->mSize < 0 || r->mSize > kHeapSize - r->mOffset) return false;
    if (r->mGeneratorBytes + r->mCreatureBytes + r->mTuffheadBytes != r->mSize) return false;
    expected += r->mSize;
  }
  return expected == mFreeOffset;
}

void GeneratorCache::read(Stream& stream) {
  clearAll();
  CourseCache* aside[kMaxCourses] = {};
  int asideCount = 0;
  for (int i = 0; i < mCourseCount && !stream.hasFailed(); ++i) {
    const std::uint8_t state = stream.readByte();
    CourseCache* record = mRecords[i];
    std::int32_t values[9];
    for (std::int32_t& value : values) value = stream.readInt();
    // Records already set aside still go through the sort into mLive below, and the failure check
    // after it lets clearAll collect them.
    if (stream.hasFailed()) break;
    if (record->getParent() != &mFree) {
      Sys::panic(kFile, __LINE__, "cache %d is not in dead list\n", i);
      clearAll();
      return;
    }
    record->mCourseIndex = values[0];
    record->mOffset = values[1];
    record->mSize = values[2];
    record->mGeneratorCount = values[3];
    record->mGeneratorBytes = values[4];
    record->mCreatureCount = values[5];
    record->mCreatureBytes = values[6];
    record->mTuffheadCount = values[7];
    record->mTuffheadBytes = values[8];
    if (state == 255) {
      record->remove();
      mFree.add(record);
    } else if (state == 0) {
      record->remove();
      aside[asideCount++] = record;
    } else {
      Sys::panic(kFile, __LINE__, "illegal cache flag(%x)\n", state);
      // clearAll does not see records outside mLive, so those set aside go back to mFree first.
      for (int k = 0; k < asideCount; ++k) mFree.add(aside[k]);
      clearAll();
      return;
    }
  }
  // Into the live list by offset; equal offsets keep their course order.
  for (int n = 0; n < asideCount; ++n) {
    int best = -1;
    for (int k = 0; k < asideCount; ++k) {
      if (aside[k] == nullptr) continue;
      if (best < 0 || aside[k]->mOffset < aside[best]->mOffset) best = k;
    }
    mLive.add(aside[best]);
    aside[best] = nullptr;
  }
  mHeapSize = stream.readInt();
  mFreeOffset = stream.readInt();
  mFreeSize = stream.readInt();
  if (stream.hasFailed() || !consistent()) {
    Sys::panic(kFile, __LINE__, "generator cache data do not hold together (heap %d, free %d + %d)\n", mHeapSize,
               mFreeOffset, mFreeSize);
    // The value just read may be wrong, and clearAll derives mFreeSize from mHeapSize, so the real
    // size is put back first.
    mHeapSize = kHeapSize;
    clearAll();
    return;
  }
  // Reached only once consistent() has confirmed the heap size, so the index stays inside the
  // arena. The bytes are consumed even without an arena, which keeps the stream in step.
  for (std::int32_t i = 0; i < mHeapSize; ++i) {
    const std::uint8_t value = stream.readByte();
    if (mArena != nullptr) mArena[i] = value;
  }
  // A stream that ends within the arena bytes leaves runs half filled, so all courses are dropped.
  if (stream.hasFailed()) {
    mHeapSize = kHeapSize;
    clearAll();
  }
}

}  // namespace Game
