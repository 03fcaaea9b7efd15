/*
 * Serialises a conductor description into big-endian bytes, and appends pattern and phrase lists
 * with their offset tables to an existing buffer. A 20 byte header is followed by each track's 20
 * byte record and directly by that track's 40 byte module records. Fields that are not set stay
 * zero.
 */
#include "support/conductor_writer.h"

namespace test_support {

namespace {

// Overwrites in place, so the buffer must already reach at + 1.
void put16(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
  out[at] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

// Keeps the low 24 bits, so offsets must stay below 0x1000000.
void push24(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

std::vector<std::uint8_t> write_conductor(const ConductorSpec& spec) {
  std::vector<std::uint8_t> out(20, 0);
  out[0] = spec.beatInterval;
  out[1] = spec.tempo;
  // An override of 0 or more replaces the real count, letting the header disagree with the records
  // that follow.
  out[2] = static_cast<std::uint8_t>(spec.countOverride >= 0 ? spec.countOverride : static_cast<int>(spec.tracks.size()));
  for (const ConductorTrackSpec& t : spec.tracks) {
    // An offset rather than a pointer, because later resizes may move the buffer.
    const std::size_t at = out.size();
    out.resize(at + 20, 0);
    out[at + 3] =
        static_cast<std::uint8_t>(t.countOverride >= 0 ? t.countOverride : static_cast<int>(t.modules.size()));
    put16(out, at + 4, t.length);
    out[at + 6] = t.half;
    // Names are cut at eight characters; shorter ones are padded with zeros, and a full one has no
    // terminator.
    for (std::size_t i = 0; i < 8 && i < t.name.size(); ++i) out[at + 7 + i] = static_cast<std::uint8_t>(t.name[i]);
    out[at + 15] = t.master;
    out[at + 16] = t.volume;
    for (const ConductorModuleSpec& m : t.modules) {
      const std::size_t m0 = out.size();
      out.resize(m0 + 40, 0);
      put16(out, m0 + 0, m.length);
      put16(out, m0 + 2, m.minUnits);
      out[m0 + 4] = m.spare;
      out[m0 + 5] = m.phraseMode;
      out[m0 + 6] = m.reg3High;
      out[m0 + 7] = m.reg3Low;
      put16(out, m0 + 8, m.patternList);
      put16(out, m0 + 10, m.phraseList);
      out[m0 + 12] = m.onLength;
      out[m0 + 13] = m.offLength;
      put16(out, m0 + 14, m.transpose);
      out[m0 + 16] = m.volume;
      out[m0 + 17] = m.pan;
      out[m0 + 18] = m.half;
    }
  }
  return out;
}

ConductorTables append_conductor_tables(std::vector<std::uint8_t>& data,
                                        const std::vector<std::vector<PatternEntry>>& patternLists,
                                        const std::vector<std::vector<std::uint16_t>>& phraseLists) {
  // The lists start at an even offset.
  if (data.size() % 2 != 0) data.push_back(0);
  ConductorTables tables;
  // The lists first, then the tables that point at them.
  std::vector<std::uint32_t> patternAt;
  for (const auto& list : patternLists) {
    // Offsets count from the start of data, including whatever it held before the call.
    patternAt.push_back(static_cast<std::uint32_t>(data.size()));
    for (const PatternEntry& e : list) {
      data.push_back(e.kind);
      data.push_back(static_cast<std::uint8_t>(e.value >> 8));
      data.push_back(static_cast<std::uint8_t>(e.value));
    }
    // Each list ends in an all-ones entry, so an empty list is just this marker.
    data.insert(data.end(), {0xFF, 0xFF, 0xFF});
  }
  std::vector<std::uint32_t> phraseAt;
  for (const auto& list : phraseLists) {
    phraseAt.push_back(static_cast<std::uint32_t>(data.size()));
    for (std::uint16_t v : list) {
      data.push_back(static_cast<std::uint8_t>(v >> 8));
      data.push_back(static_cast<std::uint8_t>(v));
    }
    data.insert(data.end(), {0xFF, 0xFF});
  }
  tables.patternTable = static_cast<std::uint32_t>(data.size());
  for (std::uint32_t at : patternAt) push24(data, at);
  tables.phraseTable = static_cast<std::uint32_t>(data.size());
  for (std::uint32_t at : phraseAt) push24(data, at);
  return tables;
}

}  // namespace test_support
