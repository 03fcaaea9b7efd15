// The birth and death counters of the plant creatures.
#include "Game/BirthMgr.h"

#include "Game/GameSystem.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

namespace {

// Counts births and deaths by index in three sets: cave, day and total. inc() and dec() write to
// the cave or day set depending on where the game is, and the merge calls move cave into day and
// day into total, emptying the source. Reads go through query(), which checks the index and lets
// the set work out its sum slot. The counters are file-wide state shared by the functions of both
// namespaces.
bool underground() { return gameSystem != nullptr && gameSystem->mIsInCave != 0; }

// One set: the stored counts and the sum slot that reads recompute.
template <int N>
struct CountSet {
  std::int32_t mCounts[N] = {};
  std::int32_t mSum = 0;

  // The slot an index names; the last index is the recomputed sum.
  std::int32_t& at(int index) {
    // The sum is rebuilt on each request: with N = 3 and counts 2 and 5, at(2) gives 7. Anything
    // written through this reference is lost at the next request, so change the single counts
    // instead.
    if (index == N - 1) {
      mSum = 0;
      for (int i = 0; i < N - 1; ++i) mSum += mCounts[i];
      return mSum;
    }
    return mCounts[index];
  }
  void clear() { *this = CountSet(); }
  void write(Stream& stream, const char* title) {
    stream.beginTextGroup(title);
    // Stores the N raw entries, not mSum. read() takes the same number in the same order, so a
    // change to N changes the stored layout.
    for (std::int32_t count : mCounts) {
      stream.writeIndent(stream.mTabCount);
      stream.writeInt(count);
      stream.printf("\r\n");
    }
    stream.endTextGroup();
  }
  void read(Stream& stream) {
    for (std::int32_t& count : mCounts) count = stream.readInt();
  }
};

template <int N>
struct Counter {
  CountSet<N> mCave;
  CountSet<N> mDay;
  CountSet<N> mTotal;

  void clear() {
    mCave.clear();
    mDay.clear();
    mTotal.clear();
  }
  static void merge(CountSet<N>& from, CountSet<N>& into) {
    // The last pass touches just mSum, which at() rebuilds on the next read, so what it leaves
    // there does not matter.
    for (int i = 0; i < N; ++i) into.at(i) += from.at(i);
    // Emptying the source keeps a second merge from adding the same counts again.
    from.clear();
  }
  void write(Stream& stream, const char* title) {
    mCave.write(stream, title);
    mDay.write(stream, title);
    mTotal.write(stream, title);
  }
  void read(Stream& stream) {
    // Must follow the order in write(): cave, day, total.
    mCave.read(stream);
    mDay.read(stream);
    mTotal.read(stream);
  }
};

Counter<BirthMgr::kCount> births;
Counter<DeathMgr::kCount> deaths;
// Kept apart from the counters, so write() and read() do not carry it; clear() and
// resetDeathsSinceReset() set it to 0.
std::int32_t deathsSinceReset = 0;

constexpr const char* kBirthFile = "src/plugProjectArvellU/gameBirthCount";
constexpr const char* kDeathFile = "src/plugProjectArvellU/gameDeathCount";

template <int N>
int query(CountSet<N>& set, int index, const char* file) {
  if (index < 0 || index >= N) {
    Sys::panic(file, __LINE__, "T2Assert");
    return 0;
  }
  return set.at(index);
}

}  // namespace

namespace BirthMgr {

void clear() { births.clear(); }

void inc(int colour) {
  // The unsigned cast turns a negative colour into a huge number, so one test rejects both ends.
  // Colours outside 0 to 4 are ignored without a panic.
  if (static_cast<unsigned>(colour) > 4) return;
  ++(underground() ? births.mCave : births.mDay).mCounts[colour];
}

void dec(int colour) {
  if (static_cast<unsigned>(colour) > 4) return;
  // Can go below 0, for instance when a birth counted in one set is taken back while the other is
  // in use.
  --(underground() ? births.mCave : births.mDay).mCounts[colour];
}

void mergeCaveIntoDay() { births.merge(births.mCave, births.mDay); }

// Moves a day deficit into the total, leaving day plus total unchanged: day -3 and total 10 become
// 0 and 7. Positive day counts stay where they are.
void settleNegative() {
  for (int c = 0; c < 5; ++c) {
    std::int32_t& day = births.mDay.mCounts[c];
    if (day < 0) {
      births.mTotal.mCounts[c] += day;
      day = 0;
    }
  }
}

void mergeDayIntoTotal() { births.merge(births.mDay, births.mTotal); }

int getCave(int index) { return query(births.mCave, index, kBirthFile); }
int getDay(int index) { return query(births.mDay, index, kBirthFile); }
int getTotal(int index) { return query(births.mTotal, index, kBirthFile); }

void write(Stream& stream) { births.write(stream, "BirthCoutner"); }
void read(Stream& stream) { births.read(stream); }

}  // namespace BirthMgr

namespace DeathMgr {

void clear() {
  deaths.clear();
  deathsSinceReset = 0;
}

void inc(int cause) {
  if (cause < 0 || cause >= kCount) {
    Sys::panic(kDeathFile, __LINE__, "T2Assert");
    return;
  }
  // Returns before both increments, so a death skipped under this flag is missing from
  // deathsSinceReset too.
  if (gameSystem != nullptr && gameSystem->isFlag(0x10) && cause != 1 && cause != kAll) return;
  ++(underground() ? deaths.mCave : deaths.mDay).at(cause);
  ++deathsSinceReset;
}

void mergeCaveIntoDay() { deaths.merge(deaths.mCave, deaths.mDay); }
void mergeDayIntoTotal() { deaths.merge(deaths.mDay, deaths.mTotal); }

int getCave(int index) { return query(deaths.mCave, index, kDeathFile); }
int getDay(int index) { return query(deaths.mDay, index, kDeathFile); }
int getTotal(int index) { return query(deaths.mTotal, index, kDeathFile); }
int getDeathsSinceReset() { return deathsSinceReset; }

void resetDeathsSinceReset() { deathsSinceReset = 0; }

void write(Stream& stream) { deaths.write(stream, "DeathCoutner"); }
void read(Stream& stream) { deaths.read(stream); }

}  // namespace DeathMgr

}  // namespace Game
