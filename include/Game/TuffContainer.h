// File: Game/TuffContainer.h
//
// Tufflets kept between days or floors, counted by colour (0 to 6) and
// growth stage (0 to 2), colour-major. The play data keeps two: the nests'
// contents and the formation carried between floors and out of caves.
// Game thread only.
#pragma once

#include <cstdint>

class Stream;

namespace Game {

struct TuffContainer {
  static constexpr int kColours = 7;
  static constexpr int kStages = 3;

  virtual ~TuffContainer() = default;
  // The 21 counters colour-major ("\t# col%d happa%d\r\n" after each in
  // text form).
  virtual void read(Stream& stream);
  virtual void write(Stream& stream);

  // The counter of a colour and stage (fatal outside the table, then a
  // spare counter that nothing reads).
  std::int32_t& getCount(int colour, int stage);
  int getColorSum(int colour) const;
  int getStageSum(int stage) const;
  int getTotal() const;
  void clear();
  void copyFrom(const TuffContainer& other);

  std::int32_t mCounts[kColours][kStages] = {};
  std::int32_t mSpare = 0;
};

}  // namespace Game
