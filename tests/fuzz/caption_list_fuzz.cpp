// Fuzz target: a movie's caption file read from arbitrary text (counts
// larger than the text, negative counts, id texts longer than seven
// characters, frames of any size).
// Every input ends in a list or the stream's refusal; the id texts stay
// terminated and the frames inside 16 bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Caption/captionMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz_kit::InputHeap input_heap(6u << 20);
  {
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    stream.setTextMode();
    CNode captions("captions");
    Caption::Mgr::readList(stream, captions);
    if (stream.mPosition > static_cast<int>(bytes.size())) std::abort();
    for (CNode* node = captions.getChild(); node != nullptr; node = node->getNext()) {
      const auto* caption = static_cast<Caption::Node*>(node);
      if (std::memchr(caption->mText, 0, sizeof caption->mText) == nullptr) std::abort();
      if (caption->mStart < 0 || caption->mStart > 0xFFFF || caption->mEnd < 0 || caption->mEnd > 0xFFFF) std::abort();
    }
  }
  return 0;
}
