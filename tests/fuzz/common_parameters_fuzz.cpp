// Fuzz target: a parameter block read from arbitrary bytes in either mode
// (every entry kind, unknown entries skipped by their size, a string
// longer than its entry refused), then written back and read again, which
// must give the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/common/common_fuzz_kit.h"
#include "sysCommonU/Parameters.h"

namespace {

const char* kChoices[] = {"a", "b", "c"};

struct Block {
  Parameters mParameters{nullptr, "FuzzParms"};
  Parm<int> mInt{&mParameters, makeFourCharId("p000"), "int", 1, 0, 9};
  Parm<float> mFloat{&mParameters, makeFourCharId("p001"), "float", 0.5f, 0.0f, 1.0f};
  Parm<std::uint8_t> mByte{&mParameters, makeFourCharId("p002"), "byte", 2, 0, 9};
  Parm<bool> mBool{&mParameters, makeFourCharId("p003"), "bool", true, false, true};
  ParmString mString{&mParameters, "init", 8, makeFourCharId("p004"), "string"};
  ParmEnum mEnum{&mParameters, kChoices, makeFourCharId("p005"), 1, 3, "enum"};
  Parm<int> mDuplicate{&mParameters, makeFourCharId("p000"), "duplicate", 7, 0, 9};
};

bool same(Block& a, Block& b) {
  std::uint32_t fa, fb;
  std::memcpy(&fa, &a.mFloat.mValue, 4);
  std::memcpy(&fb, &b.mFloat.mValue, 4);
  // The duplicate is written after the first entry of its key, so on the
  // way back the first entry takes its value last.
  return b.mInt() == a.mDuplicate() && fa == fb && a.mByte() == b.mByte() && a.mBool() == b.mBool() &&
         a.mEnum.mValue == b.mEnum.mValue && std::strcmp(a.mString.mValue, b.mString.mValue) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  common_fuzz::Input input(data, size);
  Block block;
  block.mParameters.read(input.stream());
  if (block.mDuplicate() != 7) std::abort();  // only the first entry of a key reads
  if (std::strlen(block.mString.mValue) > 8) std::abort();
  // Binary blocks read cleanly survive a write and a read (text floats
  // keep six decimals only).
  if (input.text() || input.panics() != 0) return 0;
  common_fuzz::Output out(false);
  block.mParameters.write(out.stream());
  RamStream again = out.reader();
  Block back;
  back.mParameters.read(again);
  if (!same(block, back) || again.hasFailed()) std::abort();
  return 0;
}
