// Fuzz target: the stream's typed reads, its tokeniser and its skips over
// arbitrary bytes in either mode, each read value written back (long tokens
// through printf, so texts past 1,023 characters take the refusal path).
// Every read stays inside the input and every loop ends at its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Quarto/QKernel/QKRHeap.h"
#include "fuzz/common/common_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  common_fuzz::Input input(data, size);
  RamStream& in = input.stream();
  common_fuzz::Output out(input.text(), 1 << 16);
  RamStream& w = out.stream();
  char small[9];
  // Bounded: every step reads at least one byte or the stream has failed.
  for (int step = 0; step < 4096 && !in.atEnd(); ++step) {
    const int before = in.mPosition;
    switch (in.readByte() % 9) {
      case 0:
        w.writeShort(static_cast<std::int16_t>(in.readShort()));
        break;
      case 1:
        w.writeInt(in.readInt());
        break;
      case 2:
        w.writeFloat(in.readFloat());
        break;
      case 3: {
        char* owned = in.readString(nullptr, 0);
        if (owned != nullptr) {
          w.printf("<%s>", owned);
          QKRHeap::freeFromAnyHeap(owned);
        }
        break;
      }
      case 4:
        in.readString(small, 8);
        w.writeString(small);
        break;
      case 5:
        in.skipReading(in.readByte());
        break;
      case 6:
        in.skipReadingText();
        break;
      case 7:
        w.printf("%s%s", in.getNextToken(), in.getToken());
        break;
      default: {
        Vector3f v;
        in.readVector3(v);
        v.write(w);
        w.beginTextGroup("group");
        w.endTextGroup();
        break;
      }
    }
    if (in.mPosition < before || in.mPosition > static_cast<int>(size)) std::abort();
  }
  return 0;
}
