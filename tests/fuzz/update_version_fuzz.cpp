// Fuzz target: version texts come from release tags. Up to three lines are
// parsed; the comparison of the parsed versions is reflexive, antisymmetric
// and transitive.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "skellan/update/version.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skellan::update;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<Version> versions;
  for (int i = 0; i < 3; ++i) {
    const size_t newline = input.find('\n');
    const auto parsed = parse_version(input.substr(0, newline));
    if (parsed) {
      check(parsed->major >= 0 && parsed->minor >= 0 && parsed->patch >= 0);
      for (const auto& id : parsed->prerelease) check(!id.empty());
      versions.push_back(*parsed);
    }
    if (newline == std::string_view::npos) break;
    input.remove_prefix(newline + 1);
  }
  for (const auto& a : versions) {
    check(compare_versions(a, a) == 0);
    for (const auto& b : versions) {
      const int ab = compare_versions(a, b);
      check(ab >= -1 && ab <= 1 && ab == -compare_versions(b, a));
      for (const auto& c : versions) {
        if (ab <= 0 && compare_versions(b, c) <= 0) check(compare_versions(a, c) <= 0);
      }
    }
  }
  return 0;
}
