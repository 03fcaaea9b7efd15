// Fuzz target: parameter sets read from a big-endian stream. The input is
// the stream, in an exact heap copy (a read past it is caught): a record
// tree of three levels with counts, numbers of every width, fixed and
// zero-terminated texts, padding and skipped bytes; then it is written
// back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Quarto/QAI/QADPrmSet.h"
#include "Quarto/support/QSUVectorOutputStream.h"

namespace {

using namespace QADUtility;

struct Leaf : PrmSetBase {
  Leaf() { mSkipAfter = 2; }
  Prm<std::int16_t> a{this, 0, 1};
  Prm<float> b{this};
  char textBuffer[5] = {};
  StrPrm text{this, textBuffer, 0, sizeof textBuffer};
};
struct Middle : PrmSetRc<Leaf> {
  Middle() {
    mSkipBefore = 1;
    addParam(&mCount);
    addParam(&c);
    addParam(&name);
  }
  Prm<std::uint32_t> c;
  char nameBuffer[8] = {};
  StrEditBox name{nullptr, nameBuffer, 8, sizeof nameBuffer};
};
struct Top : PrmSetRc<Middle> {
  Top() {
    addParam(&d);
    addParam(&mCount);
    mSkipAfter = 3;
  }
  PrmRadioButton<std::uint8_t> d;
};

std::uint32_t walk(Top& top) {
  std::uint32_t sum = top.d.get();
  for (std::uint32_t i = 0; i < top.getChildCount(); ++i) {
    Middle* m = top.getChild(i);
    sum += m->c.get() + static_cast<std::uint32_t>(std::strlen(m->nameBuffer) > 8);
    for (std::uint32_t j = 0; j < m->getChildCount(); ++j) {
      Leaf* l = m->getChild(j);
      sum += static_cast<std::uint32_t>(l->a.get()) + static_cast<std::uint32_t>(std::strlen(l->text.get()));
    }
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (copy == nullptr) return 0;
  if (size != 0) std::memcpy(copy, data, size);
  {
    Top top;
    QSUMemoryInputStream in(copy, static_cast<std::int32_t>(size));
    top.read(in);
    volatile std::uint32_t sink = walk(top);
    kit_test::VectorOutputStream out;
    top.write(out);
    QSUMemoryInputStream again(out.bytes.data(), static_cast<std::int32_t>(out.bytes.size()));
    top.read(again);
    sink = sink + walk(top);
    (void)sink;
  }
  std::free(copy);
  return 0;
}
