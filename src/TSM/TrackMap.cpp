// The track-map files: the reader in search and table mode and the choice
// of file and lookup name for a music.
#include "TSM/TrackMap.h"

#include <cstdlib>
#include <cstring>

#include "sysCommonU/Stream.h"

namespace TSM {

namespace {

// Reads track-map text into records and chooses which file and lookup name a piece of music uses.
// nextToken splits the data at white space, and readRecord turns a run of tokens into one checked
// TrackMapRecord. find scans the loaded data from its start on each call until a name matches,
// while readTable fills the table that the constructor allocates only in table mode. Malformed
// data panics and ends the read with false. chooseTrackMap works separately and touches no file.
constexpr const char* kFile = "src/TSM/TSMTrackMap";
constexpr int kTokenCapacity = 64;

// The next token (comments from "#" to the line's end skipped) into `out`,
// cut to fit; its whole length, or -1 at the data's end.
int nextToken(RamStream& stream, char* out, int capacity) {
  out[0] = '\0';
  const std::int32_t bound = stream.mBound;
  const char* data = reinterpret_cast<const char*>(stream.mRamBuffer);
  std::int32_t pos = stream.mPosition;
  if (data == nullptr || bound < 0) return -1;
  while (pos < bound) {
    // A "#" starts a comment only where a token could begin; inside a token, as in a#b, it is an
    // ordinary character.
    if (data[pos] == '#') {
      while (pos < bound && data[pos] != '\n' && data[pos] != '\r') ++pos;
    } else if (Stream::isSpace(data[pos]) || data[pos] == '\0') {
      ++pos;
    } else {
      break;
    }
  }
  if (pos >= bound) {
    stream.mPosition = pos;
    return -1;
  }
  int length = 0;
  while (pos < bound && !Stream::isSpace(data[pos]) && data[pos] != '\0') {
    // Only what fits is stored, but length counts on, so the caller can detect a cut token: 70
    // characters in a buffer of 64 store 63 and return 70.
    if (length < capacity - 1) out[length] = data[pos];
    ++length;
    ++pos;
  }
  out[length < capacity - 1 ? length : capacity - 1] = '\0';
  stream.mPosition = pos;
  return length;
}

// kEnd means the endoffile mark was read. Running out of data before that mark is kBad.
enum class Read { kRecord, kEnd, kBad };

// Ties a count to its two panic formats. The search text takes the name and then the index, the
// table text the index alone, matching the arguments that report passes.
struct Field {
  std::uint8_t TrackMapRecord::*member;
  const char* search;
  const char* table;
};

constexpr Field kCounts[] = {
    {&TrackMapRecord::basicTracks, "basic trk over\n(%s)\n(Cur=%d)", "basic trk over\n(Cur=%d)\n"},
    {&TrackMapRecord::eventTracks, "event trk over\n(%s)\n(Cur=%d)", "event trk over\n(Cur=%d)\n"},
    {&TrackMapRecord::treasureTracks, "otakara trk over\n(%s)\n(Cur=%d)", "otakara trk over\n(Cur=%d)\n"},
    {&TrackMapRecord::presenceTracks, "kehai trk over\n(%s)\n(Cur=%d)", "kehai trk over\n(Cur=%d)\n"},
    {&TrackMapRecord::battleTracks, "battle trk over\n(%s)\n(Cur=%d)", "battle trk over\n(Cur=%d)\n"},
    {&TrackMapRecord::groundTracks, "ground trk over\n(%s)\n(Cur=%d)", "ground trk over\n(Cur=%d)\n"},
};

// One record; `name` (search mode) or null (table mode) picks the messages.
Read readRecord(RamStream& stream, TrackMapRecord* out, const char* name, int index) {
  char token[kTokenCapacity];
  const int length = nextToken(stream, token, kTokenCapacity);
  if (length < 0) {
    // The file ends without its end mark: a cut file.
    Sys::panic(kFile, __LINE__, "T2Assert");
    return Read::kBad;
  }
  if (std::strcmp(token, "endoffile") == 0) return Read::kEnd;
  // A name must fit the record with its terminator.
  if (length > TrackMapRecord::kNameLength - 1) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return Read::kBad;
  }
  // Clearing the record also supplies the name's terminator, since the copy below does not include
  // one.
  std::memset(out, 0, sizeof *out);
  std::memcpy(out->name, token, static_cast<std::size_t>(length));
  auto number = [&](std::uint8_t* value) {
    char text[kTokenCapacity];
    if (nextToken(stream, text, kTokenCapacity) < 0) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return false;
    }
    *value = static_cast<std::uint8_t>(std::strtol(text, nullptr, 10) & 0xFF);
    return true;
  };
  auto report = [&](const char* search, const char* table) {
    if (name != nullptr) {
      Sys::panic(kFile, __LINE__, search, name, index);
    } else {
      Sys::panic(kFile, __LINE__, table, index);
    }
  };
  // The values carry no labels in the file, so position alone decides their meaning: name, the six
  // counts in kCounts order, numberFlags, then numberMask. Reordering kCounts would assign the
  // values to the wrong members.
  for (const Field& f : kCounts) {
    if (!number(&(out->*f.member))) return Read::kBad;
    // A count may be 0 to 15; 16 is reported and ends the read.
    if (out->*f.member > 15) {
      report(f.search, f.table);
      return Read::kBad;
    }
  }
  for (std::uint8_t& flag : out->numberFlags) {
    if (!number(&flag)) return Read::kBad;
    if (flag > 1) {
      report("abnormal tuf num\n(%s)\n(Cur=%d)", "abnormal tuf num\n(Cur=%d)\n");
      return Read::kBad;
    }
  }
  for (std::uint8_t& flag : out->numberMask) {
    if (!number(&flag)) return Read::kBad;
    if (flag > 1) {
      report("abnormal tuf mask\n(%s)\n(Cur=%d)", "abnormal tuf mask\n(Cur=%d)\n");
      return Read::kBad;
    }
  }
  return Read::kRecord;
}

}  // namespace

BgmTrackMapFile::BgmTrackMapFile(bool tableMode) {
  registerInstance(this);
  if (tableMode) {
    void* block = QKRHeap::alloc(sizeof(TrackMapRecord) * kTableSize, 4, nullptr);
    TS_ASSERT(kFile, block != nullptr);
    if (block != nullptr) {
      mTable = static_cast<TrackMapRecord*>(block);
      std::memset(mTable, 0, sizeof(TrackMapRecord) * kTableSize);
    }
  }
}

BgmTrackMapFile::~BgmTrackMapFile() {
  // The table came from QKRHeap::alloc, so it goes back through the heap and not through delete.
  if (mTable != nullptr) QKRHeap::freeFromAnyHeap(mTable);
  unregisterInstance(this);
}

// Use out only when this returns true. After a failure it may hold the last record read or part of
// a bad one, because each record is parsed straight into it.
bool BgmTrackMapFile::find(TrackMapRecord* out, const char* name) {
  TS_ASSERT(kFile, out != nullptr && name != nullptr);
  if (out == nullptr || name == nullptr) return false;
  std::memset(out, 0, sizeof *out);
  if (mData == nullptr) {
    Sys::panic(kFile, __LINE__, "not loaded\n");
    return false;
  }
  RamStream stream(mData, static_cast<int>(mSize));
  stream.setTextMode();
  for (int i = 0; i < kSearchLimit; ++i) {
    switch (readRecord(stream, out, name, i)) {
      case Read::kEnd:
        Sys::panic(kFile, __LINE__, "not find\ntrack map\n(%s)", name);
        return false;
      case Read::kBad:
        return false;
      case Read::kRecord:
        if (std::strcmp(out->name, name) == 0) return true;
        break;
    }
  }
  // Reached only when kSearchLimit records were read without a match or an end mark, which bounds
  // the scan.
  Sys::panic(kFile, __LINE__, "file num over\ntrack map\n(%s)", name);
  return false;
}

bool BgmTrackMapFile::readTable(RamStream& stream) {
  if (mTable == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return false;
  }
  mCount = 0;
  for (int i = 0; i < kTableSize; ++i) {
    // Parsed into a local first, so a bad record never reaches the table and mCount covers whole
    // records only.
    TrackMapRecord record;
    switch (readRecord(stream, &record, nullptr, i)) {
      case Read::kEnd:
        return true;
      case Read::kBad:
        return false;
      case Read::kRecord:
        mTable[i] = record;
        mCount = i + 1;
        break;
    }
    // The end mark must come before the table is full. Filling the last slot already counts as too
    // many, so a valid file holds at most kTableSize - 1 records.
    if (mCount == kTableSize) {
      Sys::panic(kFile, __LINE__, "file num over\n");
      return false;
    }
  }
  return false;
}

TrackMapChoice chooseTrackMap(const char* sequenceName, bool adaptive, const char* conductorName) {
  const char* s = sequenceName != nullptr ? sequenceName : "";
  auto conductor = [&](const char* path) {
    TS_ASSERT(kFile, adaptive && conductorName != nullptr);
    // Conductor files are looked up by conductor name. Without adaptive music or a conductor, the
    // sequence name is used after the assert.
    return TrackMapChoice{path, adaptive && conductorName != nullptr ? conductorName : s};
  };
  if (std::strcmp(s, "caveglass.bms") == 0 || std::strcmp(s, "caverelax.bms") == 0) {
    return {"/user/Dresmer/trackMap_Seq_D.txt", s};
  }
  // The comparison covers four characters, so any sequence whose name begins with new_ takes this
  // branch.
  if (std::strcmp(s, "caveconc.bms") == 0 || std::strncmp(s, "new_", 4) == 0) {
    return conductor("/user/Dresmer/trackMap_Cond_D.txt");
  }
  if (std::strcmp(s, "cavesoil.bms") == 0 || std::strcmp(s, "cavemetal.bms") == 0) {
    return conductor("/user/Lunt/trackMap_Cond_L.txt");
  }
  // Every name not matched above uses this file and is looked up by its own sequence name.
  return {"/user/Lunt/trackMap_Seq_L.txt", s};
}

}  // namespace TSM
