// File: skellan/update/version.cpp
#include "skellan/update/version.h"

#include <algorithm>

namespace skellan::update {
namespace {

// Parses version strings and orders them. parse_version() reads an optional "v", three
// dot-separated numbers, then an optional pre-release part and "+" build metadata, which is
// checked but not stored. Suffixes in the style of git describe are split off the pre-release
// part, so a commit count ranks a build after its tag instead of before it. compare_versions()
// returns -1, 0 or 1 and looks at the numbers first, then the pre-release identifiers, then the
// commit count.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// Consumes a run of digits from the front of `rest`; false when it does not
// begin with one or the value passes 2147483647.
bool read_number(std::string_view& rest, int32_t& out) {
  if (rest.empty() || !is_digit(rest.front())) return false;
  int64_t value = 0;
  bool overflow = false;
  size_t used = 0;
  while (used < rest.size() && is_digit(rest[used])) {
    // Once the limit is passed the value stops growing, so a digit run of any length cannot
    // overflow the 64-bit integer; the remaining digits are still consumed.
    if (!overflow) {
      value = value * 10 + (rest[used] - '0');
      if (value > 2147483647) overflow = true;
    }
    ++used;
  }
  rest.remove_prefix(used);
  if (overflow) return false;
  out = static_cast<int32_t>(value);
  return true;
}

// Dot-separated, non-empty identifiers of ASCII letters, digits and "-".
bool are_identifiers(std::string_view text) {
  if (text.empty()) return false;
  // Starting as if after a dot rejects a leading dot with the same test that rejects "rc..1"; the
  // final return rejects a trailing one.
  bool last_was_dot = true;
  for (char c : text) {
    if (c == '.') {
      if (last_was_dot) return false;
      last_was_dot = true;
    } else if (is_letter(c) || is_digit(c) || c == '-') {
      last_was_dot = false;
    } else {
      return false;
    }
  }
  return !last_was_dot;
}

// Strips the git describe suffixes; returns the pre-release identifiers.
std::string_view take_describe_suffix(std::string_view pre, std::string& commits) {
  // A dirty marker is dropped without trace, so 1.2.3-dirty compares equal to 1.2.3.
  if (pre == "dirty") return {};
  constexpr std::string_view kDirty = "-dirty";
  if (pre.size() >= kDirty.size() && pre.substr(pre.size() - kDirty.size()) == kDirty) {
    pre.remove_suffix(kDirty.size());
  }
  // Digits alone are a commit count, not a pre-release: 1.2.3-5 means five commits after 1.2.3.
  if (all_digits(pre)) {
    commits = std::string(pre);
    return {};
  }
  const size_t hyphen = pre.find('-');
  if (hyphen != std::string_view::npos && hyphen > 0) {
    const std::string_view before = pre.substr(0, hyphen);
    const std::string_view after = pre.substr(hyphen + 1);
    // The dot is required to tell a count from a hyphenated identifier: "rc.1-5" gives "rc.1" and
    // count 5, while "rc1-5" stays whole as a pre-release.
    if (before.find('.') != std::string_view::npos && all_digits(after)) {
      commits = std::string(after);
      return before;
    }
  }
  return pre;
}

// Compares two digit strings by value, any length.
int compare_numeric(std::string_view a, std::string_view b) {
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  // With leading zeros gone, the longer string is the larger number, and equal lengths compare
  // correctly as text: "10" beats "9", and "007" equals "7".
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compare_identifier(std::string_view a, std::string_view b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) return compare_numeric(a, b);
  // A numeric identifier ranks below one with letters or hyphens. Two of the latter compare as
  // text, so "rc10" sorts before "rc9", whereas "rc.10" sorts after "rc.9".
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compare_int(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  std::string_view rest = text;
  if (!rest.empty() && rest.front() == 'v') rest.remove_prefix(1);
  Version version;
  if (!read_number(rest, version.major)) return std::nullopt;
  if (rest.empty() || rest.front() != '.') return std::nullopt;
  rest.remove_prefix(1);
  if (!read_number(rest, version.minor)) return std::nullopt;
  if (rest.empty() || rest.front() != '.') return std::nullopt;
  rest.remove_prefix(1);
  if (!read_number(rest, version.patch)) return std::nullopt;
  if (rest.empty()) return version;
  if (rest.front() == '+') {
    rest.remove_prefix(1);
    if (!are_identifiers(rest)) return std::nullopt;
    return version;
  }
  if (rest.front() != '-') return std::nullopt;
  rest.remove_prefix(1);
  const size_t plus = rest.find('+');
  const std::string_view pre = rest.substr(0, plus);
  if (!are_identifiers(pre)) return std::nullopt;
  if (plus != std::string_view::npos && !are_identifiers(rest.substr(plus + 1))) return std::nullopt;
  // For "v1.2.3-rc.1-5+abc", pre is "rc.1-5", which leaves the identifiers "rc" and "1" and the
  // commit count "5".
  std::string_view identifiers = take_describe_suffix(pre, version.commitsSinceTag);
  while (!identifiers.empty()) {
    const size_t dot = identifiers.find('.');
    version.prerelease.emplace_back(identifiers.substr(0, dot));
    if (dot == std::string_view::npos) break;
    identifiers.remove_prefix(dot + 1);
  }
  return version;
}

int compare_versions(const Version& a, const Version& b) {
  if (int order = compare_int(a.major, b.major)) return order;
  if (int order = compare_int(a.minor, b.minor)) return order;
  if (int order = compare_int(a.patch, b.patch)) return order;
  // With equal numbers, a version without pre-release identifiers is the newer one: 1.2.0 ranks
  // above 1.2.0-rc.1.
  if (a.prerelease.empty() != b.prerelease.empty()) return a.prerelease.empty() ? 1 : -1;
  const size_t common = std::min(a.prerelease.size(), b.prerelease.size());
  for (size_t i = 0; i < common; ++i) {
    if (int order = compare_identifier(a.prerelease[i], b.prerelease[i])) return order;
  }
  // When the shared identifiers are equal the longer list wins, so "rc" ranks below "rc.1".
  if (a.prerelease.size() != b.prerelease.size()) return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
  // A missing count acts as zero, which puts 1.2.3 below 1.2.3-5.
  const std::string_view a_commits = a.commitsSinceTag.empty() ? std::string_view("0") : std::string_view(a.commitsSinceTag);
  const std::string_view b_commits = b.commitsSinceTag.empty() ? std::string_view("0") : std::string_view(b.commitsSinceTag);
  return compare_numeric(a_commits, b_commits);
}

}  // namespace skellan::update
