// Fuzz target: a tagged settings block read from arbitrary bytes (every
// entry kind, duplicate keys, string entries read again and again), ended
// by an "end..." token, the end of the data or the refusal of a token.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/common/common_fuzz_kit.h"
#include "sysCommonU/TagParameters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  common_fuzz::Input input(data, size);
  TagParameters block("FuzzTags");
  StringTagParm name(&block, "name");
  StringTagParm again(&block, "name");
  PrimTagParm<int> number(&block, "n", 5);
  PrimTagParm<std::uint16_t> flags(&block, "f", 3);
  PrimTagParm<std::uint64_t> code(&block, "c");
  PrimTagParm<float> speed(&block, "s", 1.0f);
  PrimTagParm<Vector3f> where(&block, "v");
  block.read(input.stream());
  if (name.mData != nullptr && std::strlen(name.mData) > 1023) std::abort();
  // Written back, the values read again.
  common_fuzz::Output out(true);
  number.write(out.stream());
  code.write(out.stream());
  out.stream().writeString("end");
  RamStream back = out.reader();
  PrimTagParm<int> number2(nullptr, "n");
  number2.read(back);
  if (number2() != number()) std::abort();
  return 0;
}
