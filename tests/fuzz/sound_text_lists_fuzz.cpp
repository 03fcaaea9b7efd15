// Fuzz target: the sound layer's text files. The input is the sequence
// list, the stream list and a conductor list at once (names of any
// length, missing end marks, tokens cut at the end, counts past the
// text); every name the conductor list holds is looked up and mapped.
// The scans never read past the data and never loop.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "TSSystem/TSGame.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

namespace {

// The lists over the input, exactly as long as it.
template <typename List>
class Over : public List {
 public:
  Over(const std::uint8_t* data, std::size_t size) {
    this->mSize = static_cast<std::uint32_t>(size);
    this->mData = static_cast<char*>(QKRHeap::alloc(this->mSize == 0 ? 1 : this->mSize, 4, QKRHeap::getCurrentHeap()));
    if (size != 0) std::memcpy(this->mData, data, size);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(4u << 20);
  {
    auto* seqs = new Over<TSSystem::SeqDataList>(data, size);
    seqs->getVolume("se.bms");
    seqs->getVolume("");
    auto* streams = new Over<TSSystem::StreamDataList>(data, size);
    streams->getVolume(0xC0011011u);
    auto* conductors = new TSGame::ConductorList();
    {
      auto* text = static_cast<char*>(QKRHeap::alloc(size == 0 ? 1 : static_cast<std::uint32_t>(size), 4,
                                                     QKRHeap::getCurrentHeap()));
      if (size != 0) std::memcpy(text, data, size);
      RamStream stream(text, static_cast<int>(size));
      stream.setTextMode();
      conductors->read(stream);
      if (stream.mPosition > static_cast<int>(size)) std::abort();
    }
    const int rows = conductors->mRowCount == 255 ? 0 : conductors->mRowCount;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < conductors->mRows[r].count; ++c) {
        const char* name = conductors->getName(r, c);
        seqs->getVolume(name);
        conductors->getEntry(r, c);
      }
    }
    conductors->getName(rows, 0);  // past the rows: refused
    delete conductors;
    delete streams;
    delete seqs;
  }
  return 0;
}
