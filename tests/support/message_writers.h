// File: tests/support/message_writers.h
//
// Writers of the kit's message files ("MESG"/"bmg1") and colour files
// ("MGCL"/"bmc1") in their big-endian disc form, for tests and fuzz seeds.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct MesgEntry {
  std::string text;                     // written with its NUL
  std::vector<std::uint8_t> attributes; // after the offset, padded to the entry size
};

struct MesgSpec {
  std::uint8_t encoding = 1;
  std::uint16_t group = 0;
  std::uint16_t entrySize = 8;
  std::vector<MesgEntry> entries;
  bool mid1 = false;
  std::uint8_t format = 0;
  std::vector<std::uint32_t> ids;
  std::string strings;  // a STR1 block when not empty
  // Blocks written after the others: a four-character type and the data
  // after the 8-byte head.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extraBlocks;
  bool datBeforeInf = false;
};

std::vector<std::uint8_t> write_mesg(const MesgSpec& spec);
std::vector<std::uint8_t> write_mgcl(const std::vector<std::array<std::uint8_t, 4>>& colours);

}  // namespace test_support
