// Fuzz target: function-value resources come from cut-scene files on the
// disc and from mods. The first input byte gives the parse flags (low 7
// bits), the rest is the resource, parsed from a 4-aligned copy; every
// function value that parses is evaluated at ordinary and extreme times.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "Quarto/QStudio/QStudioFvb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const std::uint32_t flags = data[0] & 0x7F;
  const std::size_t n = size - 1;
  std::vector<std::uint32_t> copy(n / 4 + 1);
  std::memcpy(copy.data(), data + 1, n);
  QStudio::fvb::TFactory factory;
  QStudio::fvb::TControl control;
  control.setFactory(&factory);
  QStudio::fvb::TParse parser(&control);
  auto* bytes = reinterpret_cast<std::uint8_t*>(copy.data());
  parser.parse(bytes, static_cast<std::uint32_t>(n), flags);
  // A second parse into the same control sees the converted resource.
  parser.parse(bytes, static_cast<std::uint32_t>(n), flags | QStudio::fvb::kSkipKnownIdentifier);
  const double times[] = {0.0, 0.5, -3.0, 1e9, -1e9, 12.25, 7.0,
                          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  for (QStudio::fvb::TObject* o = control.begin(); o != nullptr; o = o->mNext) {
    for (double t : times) o->getFunctionValue()->getValue(t);
  }
  control.destroyObjects();
  return 0;
}
