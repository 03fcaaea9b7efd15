// File: skellan/update/version.h
//
// Version texts of releases and builds: semantic versioning 2.0.0 with one
// leading lowercase "v", and the two git describe suffixes inside the
// pre-release part ("-dirty" and a trailing commit count). One total order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skellan::update {

struct Version {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t patch = 0;
  std::vector<std::string> prerelease;  // empty for a release
  std::string commitsSinceTag;          // ASCII digits; empty counts as 0
};

// No value when `text` is not a version. Never throws.
std::optional<Version> parse_version(std::string_view text);
// -1, 0 or 1 as `a` precedes, equals or follows `b`.
int compare_versions(const Version& a, const Version& b);

}  // namespace skellan::update
