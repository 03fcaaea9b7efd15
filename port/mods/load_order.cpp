// The load-order file's reader and writer.
#include "qstl/mods/load_order.h"

#include <unordered_set>

namespace qstl::mods {
namespace {

constexpr size_t kMaxBytes = 65536;
constexpr size_t kMaxLines = 1024;
constexpr const char* kFileName = "load_order.txt";

// The carriage return counts as blank, so files with Windows line ends read the same as others.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

// The result is a view into the caller's text, valid only as long as that text. Text of blanks
// alone becomes empty.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// Problems are collected in order.issues and never stop the caller. An oversized file yields no
// entries at all, while a bad line costs only itself.
LoadOrder read_load_order(std::string_view bytes) {
  LoadOrder order;
  if (bytes.size() > kMaxBytes) {
    push_issue(order.issues, Severity::error, kFileName,
               "load_order.txt is larger than 64 KiB, so no mod is on.");
    return order;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  std::unordered_set<std::string> seen;
  size_t line_number = 0;
  while (!bytes.empty()) {
    ++line_number;
    if (line_number > kMaxLines) {
      push_issue(order.issues, Severity::warning, kFileName,
                 "load_order.txt has more than 1024 lines; the rest is ignored.");
      break;
    }
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // A last line without a newline takes all the remaining bytes, which ends the loop.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);

    line = trim_blanks(line);
    if (line.empty() || line.front() == '#') continue;
    bool enabled = true;
    if (line.front() == '-') {
      enabled = false;
      // Blanks after the minus sign are allowed: "- abc" means the same as "-abc".
      line = trim_blanks(line.substr(1));
    }
    const std::string number = std::to_string(line_number);
    if (!is_mod_id(line)) {
      push_issue(order.issues, Severity::warning, kFileName,
                 "Line " + number + " of load_order.txt is not a mod id.");
      continue;
    }
    // A line that turns a mod off claims the id as well: "-abc" followed by "abc" leaves abc off.
    // Lines that are not mod ids never get this far and claim nothing.
    if (!seen.emplace(line).second) {
      push_issue(order.issues, Severity::warning, kFileName,
                 "Line " + number + " of load_order.txt repeats " + std::string(line) +
                     "; the first line counts.");
      continue;
    }
    order.entries.push_back({std::string(line), static_cast<uint8_t>(enabled ? 1 : 0)});
  }
  return order;
}

// The heading begins with "#", so read_load_order() skips it. Entries keep their order, which is
// their priority, and ids are written without a check, so the caller must filter them first.
std::string format_load_order(const std::vector<LoadOrderEntry>& entries) {
  std::string text =
      "# Quistal mod load order: top = lowest priority, bottom = highest. \"-\" turns a mod off.\n";
  for (const LoadOrderEntry& entry : entries) {
    if (!entry.enabled) text += '-';
    text += entry.id;
    text += '\n';
  }
  return text;
}

}  // namespace qstl::mods
