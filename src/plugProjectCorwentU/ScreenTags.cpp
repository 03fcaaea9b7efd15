// Pane tag helpers of the HUD screens.
#include "cw/ScreenTags.h"

#include <cstdio>

#include "Game/MoviePlayer.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "sysCommonU/SysPanic.h"

namespace cw::Screen {

namespace {
constexpr const char* kFile = "screenTags";

// Values 0 to 9 give '0' to '9' and 10 to 35 give 'A' to 'Z', so 12 becomes 'C'.
char digitChar(int value) { return static_cast<char>(value < 10 ? '0' + value : 'A' + (value - 10)); }
}  // namespace

// A null screen is handled like a missing tag: both end in the panic, and null is returned if that
// comes back.
Q2DPane* tagSearch(Q2DPane* screen, std::uint64_t tag) {
  Q2DPane* pane = screen != nullptr ? screen->findByTag(tag) : nullptr;
  if (pane == nullptr) {
    char text[9];
    tagToText(tag, text);
    char message[1024];
    std::snprintf(message, sizeof message, "tag[%s] is not exist!!\n", text);
    // The text goes through "%s" because a tag may itself contain a '%', which tagToText lets
    // through.
    Sys::panic(kFile, __LINE__, "%s", message);
  }
  return pane;
}

// Positions 1 to 7 count from the right, so 1 is the last character and 7 the second. Any other
// position except 0 returns 0, not the old tag.
std::uint64_t setTagDigit(std::uint64_t tag, int position, int value) {
  if (position < 0 || position > 7) return 0;
  // Position 0 is the first of eight characters: the top byte.
  const int shift = position == 0 ? 56 : (position - 1) * 8;
  const std::uint64_t mask = std::uint64_t{0xFF} << shift;
  return (tag & ~mask) | (static_cast<std::uint64_t>(static_cast<unsigned char>(digitChar(value))) << shift);
}

// Replaces the last two characters with n, zero padded: 7 gives "07". The upper six bytes stay as
// they were.
std::uint64_t makeTwoDigitTag(std::uint64_t tag, int n) {
  if (n < 0 || n >= 100) {
    Sys::panic(kFile, __LINE__, "num is overflow!\n");
    return tag;
  }
  return (tag & ~std::uint64_t{0xFFFF}) | static_cast<std::uint64_t>('0' + n / 10) << 8 |
         static_cast<std::uint64_t>('0' + n % 10);
}

// Writes the code as 'x' and four lowercase hex digits, high byte first: 0x3042 becomes "x3042".
std::uint64_t makeCharTag(std::uint16_t code) {
  char text[8];
  std::snprintf(text, sizeof text, "x%02x%02x", code >> 8 & 0xFF, code & 0xFF);
  return Q2DTag(text);
}

void tagToText(std::uint64_t tag, char out[9]) {
  for (int i = 0; i < 8; ++i) {
    const int c = static_cast<int>(tag >> (56 - 8 * i) & 0xFF);
    out[i] = c < 32 || c > 126 ? '?' : static_cast<char>(c);
  }
  out[8] = '\0';
}

// Reads the last count characters as a decimal number, starting at the lowest byte. For a tag
// ending in "27" and a count of 2, it adds 7 * 1 and 2 * 10. Eight digits are the limit, which
// still fits an int.
int MojiToNum(std::uint64_t tag, int count) {
  char text[9];
  if (count <= 0 || count > 8) {
    tagToText(tag, text);
    Sys::panic(kFile, __LINE__, "MojiToNum ERR!(keta) [%s]\n", text);
    return 0;
  }
  int value = 0;
  int scale = 1;
  for (int i = 0; i < count; ++i) {
    const int c = static_cast<int>(tag >> (8 * i) & 0xFF);
    if (c < '0' || c > '9') {
      tagToText(tag, text);
      Sys::panic(kFile, __LINE__, "MojiToNum ERR! [%s]\n", text);
      return 0;
    }
    value += (c - '0') * scale;
    scale *= 10;
  }
  return value;
}

// Zero counts as one digit, because the loop runs only from 10 upwards.
int countDigits(std::uint32_t value) {
  int digits = 1;
  while (value >= 10) {
    value /= 10;
    ++digits;
  }
  return digits;
}

void setInheritAlphaAll(Q2DPane* pane) {
  if (pane == nullptr) return;
  pane->setInheritAlpha(true, false);
  for (Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    setInheritAlphaAll(child);
  }
}

// The midpoint of two opposite corners in global coordinates; pane must not be null.
void getPaneCenter(const Q2DPane* pane, float* x, float* y) {
  const Q2DPoint3 a = pane->getGlobalCorner(0);
  const Q2DPoint3 b = pane->getGlobalCorner(3);
  *x = (a.x + b.x) * 0.5f;
  *y = (a.y + b.y) * 0.5f;
}

bool isMoviePlaying() { return Game::moviePlayer != nullptr && Game::moviePlayer->isPlaying(); }

}  // namespace cw::Screen
