// The cave table: title and name messages, icons and stage kinds by id.
#include "cw/CaveNames.h"

#include <cstdio>
#include <cstring>

#include "Quarto/Q2D/Q2DPane.h"

namespace cw::Screen {
namespace {

// Packs the four characters with the first in the top byte: "t_01" becomes 0x745F3031. The array
// reference takes only a text of four characters plus its terminator, and the unsigned casts stop
// a negative char from spilling sign bits into the other bytes.
constexpr std::uint32_t caveId(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

struct StoryCave {
  std::uint32_t id;
  const char* message;
  std::uint8_t icons[4];
};

constexpr StoryCave kCaves[] = {
    {caveId("t_01"), "8395_00", {0, 0, 0, 0}}, {caveId("t_02"), "8399_00", {1, 1, 0, 1}},
    {caveId("t_03"), "8400_00", {1, 1, 1, 1}}, {caveId("f_01"), "8396_00", {1, 0, 0, 0}},
    {caveId("f_02"), "8398_00", {1, 0, 0, 1}}, {caveId("f_03"), "8401_00", {1, 1, 0, 0}},
    {caveId("f_04"), "8410_00", {0, 1, 1, 1}}, {caveId("y_01"), "8397_00", {1, 1, 0, 0}},
    {caveId("y_02"), "8402_00", {0, 1, 0, 0}}, {caveId("y_03"), "8403_00", {1, 1, 1, 1}},
    {caveId("y_04"), "8411_00", {1, 1, 1, 1}}, {caveId("l_01"), "8412_00", {1, 1, 1, 1}},
    {caveId("l_02"), "8413_00", {1, 1, 1, 1}}, {caveId("l_03"), "8414_00", {1, 1, 1, 1}},
};

constexpr const char* kUnknown = "8395_00";

// The two decimal digits of a "c_NN" or "vsNN" id, -1 for others.
int stageNumber(std::uint32_t id, char a, char b) {
  const char c0 = static_cast<char>(id >> 24), c1 = static_cast<char>(id >> 16);
  const char d0 = static_cast<char>(id >> 8), d1 = static_cast<char>(id);
  // Letters and digits are checked before any arithmetic, so "c_07" gives 7 and "c_x7" gives -1,
  // which the callers' >= 0 tests reject.
  if (c0 != a || c1 != b || d0 < '0' || d0 > '9' || d1 < '0' || d1 > '9') return -1;
  return (d0 - '0') * 10 + (d1 - '0');
}

// The buffer holds seven characters and the terminator, just enough for "8395_00"; longer text is
// cut, not overrun.
void setText(char (&out)[8], const char* text) { std::snprintf(out, sizeof out, "%s", text); }

}  // namespace

CaveInfo getCaveInfo(std::uint32_t id) {
  CaveInfo info{};
  // Defaults come first, so an id that matches nothing returns the unknown messages with mListed
  // still false.
  setText(info.mTitle, kUnknown);
  setText(info.mName, kUnknown);
  info.mKind = kStoryCave;
  for (const StoryCave& cave : kCaves) {
    if (cave.id != id) continue;
    setText(info.mTitle, cave.message);
    setText(info.mName, cave.message);
    std::memcpy(info.mIcons, cave.icons, sizeof info.mIcons);
    info.mListed = true;
    return info;
  }
  // "c_07" gives the title "4907_00", while "c_30" is past the range and falls through. These
  // branches set no mName, so it keeps the unknown message.
  if (const int n = stageNumber(id, 'c', '_'); n >= 0 && n <= 29) {
    std::snprintf(info.mTitle, sizeof info.mTitle, "%04d_00", 4900 + n);
    info.mKind = kChallengeStage;
    info.mListed = true;
  } else if (const int v = stageNumber(id, 'v', 's'); v >= 0 && v <= 9) {
    std::snprintf(info.mTitle, sizeof info.mTitle, "%04d_00", 4770 + v);
    info.mKind = kVsStage;
    info.mListed = true;
  } else if (id == caveId("_uni")) {
    setText(info.mTitle, "9996_00");
    info.mKind = kChallengeStage;
    info.mListed = true;
  }
  return info;
}

// Searches the story table only, so challenge and versus ids give 0, as unknown ids do.
std::uint64_t getCaveNameMsgId(std::uint32_t id) {
  for (const StoryCave& cave : kCaves) {
    if (cave.id == id) return Q2DTag(cave.message);
  }
  return 0;
}

}  // namespace cw::Screen
