// File: TSM/TrackMap.h
//
// Track maps: small text files that say, for each directed music (by its
// sequence file name or its conductor name), which of its tracks form the
// groups its directors raise and lower. A record is a name, six group
// counts (basic, event, treasure, presence, battle, ground: consecutive
// blocks of tracks in that order), sixteen plant-creature number flags and
// eight number-mask flags; the file ends with "endoffile" and "#" starts a
// comment. Search mode finds one record by name among at most 32; table
// mode reads at most 31 into a table. Every problem is fatal. Game thread.
#pragma once

#include <cstdint>

#include "TSSystem/TSCommon.h"
#include "TSSystem/TextData.h"

class RamStream;

namespace TSM {

struct TrackMapRecord {
  static constexpr int kNameLength = 32;
  char name[kNameLength];
  std::uint8_t basicTracks;
  std::uint8_t eventTracks;
  std::uint8_t treasureTracks;
  std::uint8_t presenceTracks;
  std::uint8_t battleTracks;
  std::uint8_t groundTracks;
  std::uint8_t numberFlags[16];
  std::uint8_t numberMask[8];
};
static_assert(sizeof(TrackMapRecord) == 62);

class BgmTrackMapFile : public TSSystem::TextDataBase, public TSSystem::SingletonBase<BgmTrackMapFile> {
 public:
  static constexpr int kSearchLimit = 32;
  static constexpr int kTableSize = 32;

  // With `tableMode` a table of 32 cleared records for `readTable`.
  explicit BgmTrackMapFile(bool tableMode = false);
  ~BgmTrackMapFile() override;

  // The record named `name` into `out` (the file must be loaded). Fatal
  // when "endoffile" comes first ("not find\ntrack map\n(%s)") or after 32
  // records without it ("file num over\ntrack map\n(%s)"); false then.
  bool find(TrackMapRecord* out, const char* name);
  // Table mode: the records up to "endoffile" (at most 31).
  bool readTable(RamStream& stream);
  bool read(RamStream& stream) override { return readTable(stream); }

  TrackMapRecord* mTable = nullptr;
  std::int32_t mCount = 0;
};

// The map file and the name a music's record is found under, by the
// music's sequence file name (adaptive music by its conductor name).
struct TrackMapChoice {
  const char* path;
  const char* name;
};
// Cases needing adaptive music give a null conductor name fatally.
TrackMapChoice chooseTrackMap(const char* sequenceName, bool adaptive, const char* conductorName);

}  // namespace TSM
