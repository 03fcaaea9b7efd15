// The checks of replaced game files and the token scanner they share.
#include "qstl/mods/replaced_files.h"

#include <cstring>
#include <string>

#include "qstl/mods/mod_check.h"

namespace qstl::mods {
namespace {

// Space, and the range from tab to carriage return, which includes the line feed.
bool is_separator(uint8_t c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }

// Calls visit(token) for each token until the first 0 byte.
template <typename Visit>
void for_each_token(const uint8_t* bytes, size_t length, Visit visit) {
  // A "#" starts a comment up to the end of the line and also ends a token, so "a#b" gives just
  // "a". Braces do not split tokens: "{" counts as a brace when it stands alone, while "x{" or
  // "{}" is an ordinary token to the callers below.
  size_t at = 0;
  while (at < length && bytes[at] != 0) {
    const uint8_t c = bytes[at];
    if (is_separator(c)) {
      ++at;
    } else if (c == '#') {
      while (at < length && bytes[at] != '\n' && bytes[at] != 0) ++at;
    } else {
      const size_t start = at;
      while (at < length && bytes[at] != 0 && bytes[at] != '#' && !is_separator(bytes[at])) ++at;
      // The view points into `bytes`, so a visitor that wants to keep the token has to copy it.
      visit(std::string_view(reinterpret_cast<const char*>(bytes + start), at - start));
    }
  }
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The first stage-list error, or an empty text.
std::string stage_list_problem(std::string_view key, const uint8_t* bytes, size_t length) {
  // Keys arrive in lower case from parse_mod_path(), so an exact comparison is enough.
  const bool versus = key == "/user/tresh/vs/stages.txt";
  if (!versus && key != "/user/ruvel/challenge/stages.txt" &&
      key != "/user/ruvel/challenge/jolvex-stages.txt") {
    return {};
  }
  const std::string label = versus ? "The VS stage list" : "The Challenge stage list";
  const StageListSummary list = parse_stage_list(bytes, length);
  const std::string blocks = std::to_string(list.blocks);
  // Comes first because the stated number means nothing unless the list starts with one.
  if (!list.starts_with_count) return label + " does not start with its number of stages.";
  if (list.stated != list.blocks) {
    return label + " says " + std::to_string(list.stated) + " stages but has " + blocks + ".";
  }
  if (versus && list.blocks == 0) return "The VS stage list has no stage; it needs at least 1.";
  // Together with the test above, a VS list may have 1 to 10 stages; a Challenge list has a
  // minimum but no maximum here.
  if (versus && list.blocks >= 11) {
    return "The VS stage list has " + blocks + " stages; the stage select shows at most 10.";
  }
  if (!versus && list.blocks < 30) {
    return "The Challenge stage list has " + blocks + " stages; it needs at least 30.";
  }
  return {};
}

}  // namespace

// The first token is read as the stated count and the rest are searched for blocks. "2 { a { } } {
// }" states 2 and has 2 blocks, since the inner pair does not count. Whether the two numbers agree
// is left to stage_list_problem().
StageListSummary parse_stage_list(const uint8_t* bytes, size_t length) {
  StageListSummary summary;
  bool first = true;
  int32_t depth = 0;
  for_each_token(bytes, length, [&](std::string_view token) {
    if (first) {
      first = false;
      // Nine digits reach 999999999 at most, which fits in an int32_t.
      bool digits = token.size() >= 1 && token.size() <= 9;
      int32_t value = 0;
      for (const char c : token) {
        // Once a character fails, `digits` stays false, so "12a" is no count and `stated` is not
        // set.
        digits = digits && c >= '0' && c <= '9';
        if (digits) value = value * 10 + (c - '0');
      }
      summary.starts_with_count = digits;
      if (digits) summary.stated = value;
      return;
    }
    if (token == "{") {
      if (depth == 0) ++summary.blocks;
      // A "}" without an open block is passed over here, which keeps the depth from going negative
      // and the next "{" counted; braces_balance() is what reports it.
      ++depth;
    } else if (token == "}" && depth > 0) {
      --depth;
    }
  });
  return summary;
}

// A final depth of 0 is not enough: "} {" ends at 0 too, so a closing brace that comes too early
// is remembered in `broken`.
bool braces_balance(const uint8_t* bytes, size_t length) {
  int64_t depth = 0;
  bool broken = false;
  for_each_token(bytes, length, [&](std::string_view token) {
    if (token == "{") {
      ++depth;
    } else if (token == "}") {
      if (depth == 0) broken = true;
      --depth;
    }
  });
  return !broken && depth == 0;
}

// Adds all the problems it finds to `issues`. Wrong stage lists and archives are errors, while
// oddities in text files are warnings and don't stop the mod from loading. With a length of 0, no
// byte is read.
void check_replaced_file(std::string_view key, const ModFile& file, const uint8_t* bytes, size_t length,
                         std::vector<Issue>& issues) {
  if (std::string problem = stage_list_problem(key, bytes, length); !problem.empty()) {
    push_issue(issues, Severity::error, file.display_path, std::move(problem));
  }
  // A key with a colon names a file inside an archive, and such a file is not held to the header
  // test below.
  const bool whole_file = key.find(':') == std::string_view::npos;
  // The length is tested first, so memcmp() never reads past a file shorter than 4 bytes.
  if (whole_file && (ends_with(key, ".szs") || ends_with(key, ".arc")) &&
      (length < 4 || (std::memcmp(bytes, "Yaz0", 4) != 0 && std::memcmp(bytes, "RARC", 4) != 0))) {
    push_issue(issues, Severity::error, file.display_path, "The file is not a Yaz0 or RARC archive.");
  }
  if (ends_with(key, ".txt") || ends_with(key, ".ini")) {
    if (length > 0 && std::memchr(bytes, 0, length) != nullptr) {
      push_issue(issues, Severity::warning, file.display_path,
                 "The file contains a NUL byte; the game stops reading there.");
    }
    // The token scan ends at the first 0 byte, so just the braces before it are counted.
    if (!braces_balance(bytes, length)) {
      push_issue(issues, Severity::warning, file.display_path, "The { and } in this file do not balance.");
    }
  }
}

}  // namespace qstl::mods
