// File: skellan/web/headers.cpp
#include "skellan/web/headers.h"

namespace skellan::web {
namespace {

// Splits a raw header block at CRLF and appends name and value pairs to the caller's vector in
// their original order. The first line is skipped whatever it holds, as the place of the status
// line. Empty lines and lines without a colon are dropped.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void add_line(std::string_view line, std::vector<Header>& out) {
  if (line.empty()) return;
  // Splitting at the first colon keeps later ones in the value: "Host: a:80" gives "a:80".
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  out.push_back(Header{std::string(line.substr(0, colon)),
                       std::string(trim_blanks(line.substr(colon + 1)))});
}

}  // namespace

void parse_raw_headers(std::string_view block, std::vector<Header>& out) {
  bool first = true;
  while (true) {
    const size_t end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    if (!first) add_line(line, out);
    first = false;
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 2);
  }
}

}  // namespace skellan::web
