// File: tests/support/conductor_writer.h
//
// Writes adaptive-music conductor files (a 20-byte conductor record, then
// each 20-byte track record followed by its 40-byte module records, all
// big-endian, reserved bytes zero) and the pattern and phrase tables a
// sequence carries for them, so tests go through the game's real readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct ConductorModuleSpec {
  std::int16_t length = 1;
  std::int16_t minUnits = 0;
  std::uint8_t spare = 0;
  std::uint8_t phraseMode = 0;  // 1 in list order, otherwise random
  std::uint8_t reg3High = 0;
  std::uint8_t reg3Low = 0;
  std::int16_t patternList = 0;
  std::int16_t phraseList = 0;
  std::uint8_t onLength = 1;
  std::uint8_t offLength = 0;
  std::int16_t transpose = 0;
  std::uint8_t volume = 127;
  std::uint8_t pan = 64;
  std::uint8_t half = 0;
};

struct ConductorTrackSpec {
  std::string name = "track";  // at most 8 bytes are written
  std::int16_t length = 1;
  std::uint8_t half = 0;
  std::uint8_t master = 16;  // 16: none
  std::uint8_t volume = 127;
  std::vector<ConductorModuleSpec> modules;
  // The module count written (-1: the number of modules).
  int countOverride = -1;
};

struct ConductorSpec {
  std::uint8_t beatInterval = 60;
  std::uint8_t tempo = 120;
  std::vector<ConductorTrackSpec> tracks;
  // The track count written (-1: the number of tracks).
  int countOverride = -1;
};

std::vector<std::uint8_t> write_conductor(const ConductorSpec& spec);

// A pattern entry: one byte, then a 16-bit value.
struct PatternEntry {
  std::uint8_t kind = 0;
  std::uint16_t value = 0;
};

// Pattern and phrase tables with their lists, appended to `data` (padded to
// an even offset): table entries are 24-bit offsets into `data`, lists end
// with FF FF FF (patterns) and FF FF (phrases). The tables' offsets come
// back for registers 2-3 and 4-5.
struct ConductorTables {
  std::uint32_t patternTable = 0;
  std::uint32_t phraseTable = 0;
};
ConductorTables append_conductor_tables(std::vector<std::uint8_t>& data,
                                        const std::vector<std::vector<PatternEntry>>& patternLists,
                                        const std::vector<std::vector<std::uint16_t>>& phraseLists);

}  // namespace test_support
