// File: Game/GeneratorCache.h
//
// Carries what lives on a ground course (selected generators, their
// creatures and the planted tuff heads) from one visit to the next. Each
// course has a record (`CourseCache`) in one 40,960-byte arena, written in
// the compact generator form; live records are kept in ascending order of
// arena offset and a record freed at the next visit lets the ones after it
// move down. The whole cache goes into the play data's save. At most 80
// generators restored from the cache are listed, and a day-end save writes
// at most 80 generators of a course, so a save always restores. Game
// thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"

class Stream;

namespace Game {

class Generator;

struct CourseCache : public CNode, public QKRHeapObject {
  explicit CourseCache(int index) : CNode("CourseCache"), mCourseIndex(index) {}
  void clearCounts();

  std::int32_t mCourseIndex;
  std::int32_t mOffset = 0;
  std::int32_t mSize = 0;
  std::int32_t mGeneratorCount = 0;
  std::int32_t mGeneratorBytes = 0;
  std::int32_t mCreatureCount = 0;
  std::int32_t mCreatureBytes = 0;
  std::int32_t mTuffheadCount = 0;
  std::int32_t mTuffheadBytes = 0;
};

class GeneratorCache : public QKRHeapObject {
 public:
  static constexpr std::int32_t kHeapSize = 40'960;
  static constexpr int kMaxRestored = 80;
  static constexpr int kMaxCourses = 64;

  // One free record per course (at most 64).
  explicit GeneratorCache(int courseCount);
  ~GeneratorCache();
  GeneratorCache(const GeneratorCache&) = delete;
  GeneratorCache& operator=(const GeneratorCache&) = delete;

  void clearAll();
  // Lists a generator a file gave while fewer than 80 restored ones are
  // listed.
  void addGenerator(Generator* generator);
  // Day start, in this order around the course's generator files.
  void clearGenerators();
  void restoreGenerators(int courseIndex);
  void registerUseRestored();
  void generateRestored();
  void restoreCreatures(int courseIndex);
  void restoreTuffheads(int courseIndex);
  void freeCourse(int courseIndex);
  // The whole day-start sequence for a course whose files are read in
  // between by `readFiles` (may be null).
  void beginDay(int courseIndex, void (*readFiles)(void*), void* context);
  // Day end.
  void beginSave(int courseIndex);
  void saveGenerators();
  void saveCreatures();
  void saveTuffheads();
  void endSave();
  // The whole day-end sequence.
  void saveCourse(int courseIndex);

  int countTuffheads();
  int countTuffheads(int colour);

  // The save form: per course its state byte and record, the arena's
  // bookkeeping, then the arena. A read that does not hold together is
  // refused and leaves the cache empty.
  void write(Stream& stream);
  void read(Stream& stream);

  CourseCache* findLive(int courseIndex);
  CourseCache* findFree(int courseIndex);
  int restoredCount() const { return mRestoredCount; }
  int getCourseCount() const { return mCourseCount; }

  CourseCache mLive{-1};
  CourseCache mFree{-1};
  CNode mGenerators{"cached generators"};
  CourseCache* mCurrent = nullptr;
  std::uint8_t* mArena = nullptr;
  std::int32_t mHeapSize = kHeapSize;
  std::int32_t mFreeOffset = 0;
  std::int32_t mFreeSize = kHeapSize;

 private:
  CourseCache* recordOf(int courseIndex);
  bool savable(Generator* generator);
  Generator* restoredAt(int index);
  // Appends the bytes written to the current record's section.
  int writeAtFree(void (*body)(Stream&, void*), void* context);
  // Whether the live records, sizes and free area hold together.
  bool consistent();

  int mCourseCount = 0;
  int mRestoredCount = 0;
  CourseCache* mRecords[kMaxCourses] = {};
};

extern GeneratorCache* generatorCache;

}  // namespace Game
