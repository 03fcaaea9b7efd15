// The text rules of the session messages: cutting at a character boundary
// and cleaning a display name from a peer.
#include <cstdint>

#include "qstl/session/messages.h"

namespace qstl::session {
namespace {

// Cuts and cleans UTF-8 text for the session messages. sanitize_text decodes the input, refuses
// malformed sequences, rebuilds the accepted characters with append_utf8 and leaves the final
// shortening to utf8_prefix. utf8_prefix does not validate: it only groups a byte with the
// continuation bytes after it. escape_controls stands apart and makes control bytes visible.
bool is_continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Expects a code point that is already checked. U+00E9 takes the two-byte branch: 0xC0 | 3 gives
// C3 and 0x80 | 0x29 gives A9.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string utf8_prefix(std::string_view text, std::size_t byte_limit, std::size_t char_limit) {
  std::size_t end = 0;
  std::size_t chars = 0;
  while (end < text.size() && chars < char_limit) {
    // A character is taken whole or not at all: "aé" is three bytes, so a byte limit of 2 yields
    // just "a".
    std::size_t next = end + 1;
    while (next < text.size() && is_continuation(static_cast<unsigned char>(text[next]))) ++next;
    if (next > byte_limit) break;  // the character's last byte would lie at or past the limit
    end = next;
    ++chars;
  }
  return std::string(text.substr(0, end));
}

// Malformed input gives an empty string, as does text with nothing left but spaces; control
// characters are merely dropped.
std::string sanitize_text(std::string_view text, std::size_t char_limit) {
  std::string kept;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    std::uint32_t cp;
    std::uint32_t minimum;
    if (lead < 0x80) {
      length = 1, cp = lead, minimum = 0;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
      length = 2, cp = lead & 0x1Fu, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, cp = lead & 0x0Fu, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
      length = 4, cp = lead & 0x07u, minimum = 0x10000;
    } else {
      // A continuation byte without a lead, or a byte from 0xF8 up, cannot start a character.
      return {};
    }
    if (text.size() - i < length) {
      // Cut off by the end: dropped when only continuation bytes follow.
      for (std::size_t k = i + 1; k < text.size(); ++k) {
        if (!is_continuation(static_cast<unsigned char>(text[k]))) return {};
      }
      break;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (!is_continuation(c)) return {};
      cp = cp << 6 | (c & 0x3Fu);
    }
    // The minimum refuses overlong forms: C0 AF decodes to 0x2F, which is below 0x80. Surrogates
    // and values past U+10FFFF are refused too.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
    if (!control) append_utf8(kept, cp);
    i += length;
  }
  const std::size_t first = kept.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // Leading spaces go before the cut so that they don't use up the limit, trailing ones after it
  // because the cut can expose one: "  ab cd" with limit 3 becomes "ab " and then "ab".
  std::string cut = utf8_prefix(std::string_view(kept).substr(first), std::string::npos, char_limit);
  cut.erase(cut.find_last_not_of(' ') + 1);
  return cut;
}

}  // namespace qstl::session

namespace qstl::session {

std::string sanitize_name(std::string_view text) { return sanitize_text(text, kNameChars); }

std::string escape_controls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // The backslash is escaped as well, so a literal "\x0a" in the text cannot be confused with an
    // escaped newline. Bytes from 0x80 up pass unchanged.
    if (c < 0x20 || c == 0x7F || c == '\\') {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace qstl::session
