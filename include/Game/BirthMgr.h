// File: Game/BirthMgr.h
//
// The program-wide birth and death counters of the plant creatures, each
// kept three times: the current cave, the current day and the all-time
// total. Counting goes to the cave set while the game system says the
// player is underground and to the day set otherwise; the results merge
// cave into day and day into total. The last index of a set (5 for
// births, 7 for deaths) is a stored slot that is saved and read but never
// counted: reading it yields the recomputed sum. The play data saves the
// sets (cave, day, total) in its body. Game thread only.
#pragma once

#include <cstdint>

class Stream;

namespace Game {

namespace BirthMgr {
constexpr int kCount = 6;  // colours 0..4 and the sum
void clear();
// Colours above 4 (as unsigned) are ignored.
void inc(int colour);
void dec(int colour);
void mergeCaveIntoDay();
// A negative day count of a colour goes into the total; the day count
// becomes 0.
void settleNegative();
void mergeDayIntoTotal();
// 0..4 a colour, 5 the sum; an index above 5 is fatal.
int getCave(int index);
int getDay(int index);
int getTotal(int index);
void write(Stream& stream);
void read(Stream& stream);
}  // namespace BirthMgr

namespace DeathMgr {
constexpr int kCount = 8;  // causes 0..6 and the sum
constexpr int kAll = 7;
void clear();
// While the game system's flag 0x10 is set only causes 1 and 7 count.
// Every counted death also adds one to the count since the last clear.
void inc(int cause);
void mergeCaveIntoDay();
void mergeDayIntoTotal();
// 0..6 a cause, 7 the sum; an index above 7 is fatal ("T2Assert").
int getCave(int index);
int getDay(int index);
int getTotal(int index);
int getDeathsSinceReset();
// Only the count since the last clear back to 0 (a day or floor entered).
void resetDeathsSinceReset();
void write(Stream& stream);
void read(Stream& stream);
}  // namespace DeathMgr

}  // namespace Game
