// The story caves' name messages by cave id.
#include "cw/CaveNames.h"

#include "Quarto/Q2D/Q2DPane.h"

namespace cw::Screen {
namespace {

constexpr std::uint32_t caveId(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

struct CaveName {
  std::uint32_t id;
  const char* message;
};

constexpr CaveName kCaves[] = {
    {caveId("t_01"), "8395_00"}, {caveId("t_02"), "8399_00"}, {caveId("t_03"), "8400_00"},
    {caveId("f_01"), "8396_00"}, {caveId("f_02"), "8398_00"}, {caveId("f_03"), "8401_00"},
    {caveId("f_04"), "8410_00"}, {caveId("y_01"), "8397_00"}, {caveId("y_02"), "8402_00"},
    {caveId("y_03"), "8403_00"}, {caveId("y_04"), "8411_00"}, {caveId("l_01"), "8412_00"},
    {caveId("l_02"), "8413_00"}, {caveId("l_03"), "8414_00"},
};

}  // namespace

std::uint64_t getCaveNameMsgId(std::uint32_t id) {
  for (const CaveName& cave : kCaves) {
    if (cave.id == id) return Q2DTag(cave.message);
  }
  return 0;
}

}  // namespace cw::Screen
