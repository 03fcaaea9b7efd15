// File: Game/Highscore.h
//
// A small ranked list of results: count ranks, best first, -1 for an
// empty rank. A new value takes the first rank that is empty or whose
// value it beats; the ranks below move down and the last drops out.
// `Highscore` ranks higher values first, `Lowscore` lower ones. The
// challenge courses' score tables and the story records are built from
// them. Game thread.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class Stream;

namespace Game {

class Highscore : public QKRHeapObject {
 public:
  Highscore() = default;
  Highscore(const Highscore&) = delete;
  Highscore& operator=(const Highscore&) = delete;
  virtual ~Highscore();

  // count ranks, all empty.
  void allocate(int count);
  void clear();
  // The value at a rank; a rank outside the table, or a table without
  // ranks, stops the game ("T2Assert") and gives -1.
  std::int32_t get(int rank) const;
  // The rank the value took (0 to count-1), or -1 when it did not place
  // and nothing changed. A value equal to a stored one goes below it; -1
  // fills an empty rank but never displaces a result.
  int entry(std::int32_t value);
  // count ints; a table without ranks stops the game ("T2Assert").
  void read(Stream& stream);
  void write(Stream& stream);

  // True when newValue ranks before oldValue: higher is better.
  virtual bool isBetter(std::int32_t newValue, std::int32_t oldValue) const;

  int mCount = 0;
  std::int32_t* mScores = nullptr;
};

class Lowscore : public Highscore {
 public:
  ~Lowscore() override;
  // Lower is better.
  bool isBetter(std::int32_t newValue, std::int32_t oldValue) const override;
};

}  // namespace Game
