// File: cw/ScreenTags.h
//
// Helpers that address layout panes by their 64-bit tags (up to eight
// ASCII characters, the first in the most significant used byte): a search
// that stops the game when the pane is missing, tags with a digit or two
// digits put in, tags as printable text, numbers read from a tag's last
// characters, digit counts, and the alpha inheritance, centre and movie
// tests every HUD screen uses. Digits above 9 are written 'A', 'B', ...
// Game thread.
#pragma once

#include <cstdint>

class Q2DPane;

namespace cw::Screen {

// The pane with the tag below `screen`; a missing one stops the game with
// "tag[%s] is not exist!!\n" (null returned after a hooked stop).
Q2DPane* tagSearch(Q2DPane* screen, std::uint64_t tag);
// The character at `position` (1 = last ... 7; 0 = the first of eight)
// replaced by the digit of `value`; any position above 7 gives the tag 0.
std::uint64_t setTagDigit(std::uint64_t tag, int position, int value);
// The last two characters replaced by the two decimal digits of n; n of
// 100 or more stops the game with "num is overflow!\n".
std::uint64_t makeTwoDigitTag(std::uint64_t tag, int n);
// "x%02x%02x" of the two bytes of a character code, as a tag.
std::uint64_t makeCharTag(std::uint16_t code);
// The eight bytes, most significant first, and a terminating zero; bytes
// outside 32 ... 126 are written as '?'.
void tagToText(std::uint64_t tag, char out[9]);
// The last `count` characters as a decimal number. A count of 0 or above 8
// stops the game with "MojiToNum ERR!(keta) [%s]\n", a non-digit with
// "MojiToNum ERR! [%s]\n" (0 returned after a hooked stop).
int MojiToNum(std::uint64_t tag, int count);
// Decimal digits of the value (0 has one).
int countDigits(std::uint32_t value);
// Alpha inheritance on for the pane and every pane below it.
void setInheritAlphaAll(Q2DPane* pane);
// The midpoint of the pane's global corners 0 and 3.
void getPaneCenter(const Q2DPane* pane, float* x, float* y);
// True while a cut scene plays.
bool isMoviePlaying();

}  // namespace cw::Screen
