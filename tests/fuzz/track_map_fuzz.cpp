// Fuzz target: the track-map files. The input is the file text (counts and
// flags out of range, names without an end, more than 32 records, comments
// to the data's end): it is searched for two names and read as a table.
// Every case ends in its panic or at "endoffile", never past the data.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "TSM/TrackMap.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {

class Over : public TSM::BgmTrackMapFile {
 public:
  Over(const std::uint8_t* data, std::size_t size, bool table) : BgmTrackMapFile(table) {
    mSize = static_cast<std::uint32_t>(size);
    mData = static_cast<char*>(QKRHeap::alloc(mSize == 0 ? 1 : mSize, 4, QKRHeap::getCurrentHeap()));
    if (size != 0) std::memcpy(mData, data, size);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(1u << 20);
  {
    auto* search = new Over(data, size, false);
    TSM::TrackMapRecord record;
    search->find(&record, "caverelax.bms");
    search->find(&record, "forest.bms");
    if (record.name[TSM::TrackMapRecord::kNameLength - 1] != '\0') std::abort();
    delete search;
    auto* table = new Over(data, size, true);
    RamStream stream(const_cast<char*>(table->getData()), static_cast<int>(size));
    stream.setTextMode();
    table->readTable(stream);
    if (stream.mPosition > static_cast<int>(size) || table->mCount > TSM::BgmTrackMapFile::kTableSize) std::abort();
    delete table;
  }
  return 0;
}
