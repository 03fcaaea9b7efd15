// The mod records' helpers: the mod-id rule, printable text and the report
// line.
#include "qstl/mods/records.h"

#include <cstdio>

namespace qstl::mods {

const char* severity_name(Severity severity) {
  return severity == Severity::error ? "error" : "warning";
}

// Unlike push_issue(), this prints the issue at once and marks the mod as not loadable. Printing
// comes first because the move into the list empties the issue.
void ModEntry::add_error(std::string path, std::string message) {
  Issue issue{Severity::error, std::move(path), std::move(message)};
  print_issue(id, issue);
  issues.push_back(std::move(issue));
  loadable = 0;
}

// The order sets the priority: a mod that is turned on but has no folder is "Missing", and one
// with errors is "Problem" even if the load order doesn't list it.
const char* mod_state(const ModEntry& entry) {
  if (!entry.present) return "Missing";
  if (!entry.loadable) return "Problem";
  if (!entry.listed) return "New";
  return entry.enabled ? "On" : "Off";
}

// Neither a dot nor a slash passes, so an id is a single folder name and can't be "..".
bool is_mod_id(std::string_view text) {
  if (text.empty() || text.size() > 64) return false;
  for (const char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

// Drops the control bytes below 0x20, DEL, and the controls U+0080 to U+009F, which UTF-8 writes
// as C2 80 to C2 9F. Line breaks go too, so the text can't split a report line. Other bytes pass
// unchanged, even if they are not valid UTF-8.
std::string printable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x20 || byte == 0x7F) continue;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<uint8_t>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        ++i;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// Counts the bytes that are not UTF-8 continuation bytes (80 to BF): C3 A9, one letter, counts as
// 1.
size_t count_code_points(std::string_view text) {
  size_t count = 0;
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x80 || byte > 0xBF) ++count;
  }
  return count;
}

std::string cut_utf8(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // text[cut] is the first byte to be dropped. While it is a continuation byte the cut moves back,
  // so no character is split: "a" followed by C3 A9, cut to 2 bytes, leaves "a".
  size_t cut = max_bytes;
  while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

void push_issue(std::vector<Issue>& list, Severity severity, std::string path, std::string message) {
  list.push_back({severity, std::move(path), std::move(message)});
}

bool has_error(const std::vector<Issue>& list) {
  for (const Issue& issue : list) {
    if (issue.severity == Severity::error) return true;
  }
  return false;
}

// Gives, for example, "qstl: mods: error my-mod: files/a.txt: ..." with "-" in place of an empty
// path.
std::string format_issue(std::string_view mod_id, const Issue& issue) {
  std::string line = "qstl: mods: ";
  line += severity_name(issue.severity);
  line += ' ';
  line += mod_id;
  line += ": ";
  line += issue.path.empty() ? std::string_view("-") : std::string_view(issue.path);
  line += ": ";
  line += issue.message;
  line += '\n';
  return line;
}

void print_issue(std::string_view mod_id, const Issue& issue) {
  const std::string line = format_issue(mod_id, issue);
  // One call writes the whole line; stdio locks the stream for it, so lines printed from several
  // threads don't mix.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace qstl::mods
