// File: skellan/config/settings_text.cpp
//
// Reading and writing the settings file's text without trusting it: a depth
// limit on reading, raw numbers for values beyond double range, and a writer
// that keeps its own stack instead of recursing.
#include "skellan/config/settings_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include <nlohmann/json.hpp>

namespace skellan::config {
namespace {

using json = nlohmann::json;

// The binary subtype that marks a raw number: JSON text can never produce
// a binary value, so nothing from the file is mistaken for one.
constexpr uint64_t kRawNumberSubtype = 0x52;

struct TooDeep {};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether `token` is a JSON number whose magnitude is beyond what a double
// holds (the parser refuses those; tiny ones become zero and are fine).
bool is_out_of_range_number(std::string_view token) {
  size_t i = 0;
  if (i < token.size() && token[i] == '-') ++i;
  const size_t int_start = i;
  while (i < token.size() && is_digit(token[i])) ++i;
  const size_t int_digits = i - int_start;
  if (int_digits == 0 || (int_digits > 1 && token[int_start] == '0')) return false;
  size_t frac_start = i, frac_digits = 0;
  if (i < token.size() && token[i] == '.') {
    frac_start = ++i;
    while (i < token.size() && is_digit(token[i])) ++i;
    frac_digits = i - frac_start;
    if (frac_digits == 0) return false;
  }
  int64_t exponent = 0;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    const size_t exp_start = i;
    while (i < token.size() && is_digit(token[i])) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (token[i] - '0');
      ++i;
    }
    if (i == exp_start) return false;
    if (negative) exponent = -exponent;
  }
  if (i != token.size()) return false;

  double value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc::result_out_of_range) return false;
  // Out of range either way: too large or too small. The decimal magnitude
  // of the first significant digit tells which.
  size_t leading_zeros = 0;
  while (leading_zeros < int_digits && token[int_start + leading_zeros] == '0') ++leading_zeros;
  int64_t magnitude = exponent;
  if (leading_zeros < int_digits) {
    magnitude += static_cast<int64_t>(int_digits - leading_zeros);
  } else {
    size_t zeros = 0;
    while (zeros < frac_digits && token[frac_start + zeros] == '0') ++zeros;
    if (zeros == frac_digits) return false;  // all zeros
    magnitude -= static_cast<int64_t>(zeros);
  }
  return magnitude > 0;
}

// The control character a string begins with (through an escape), or -1.
int leading_control_char(std::string_view text, size_t body) {
  if (body >= text.size() || text[body] != '\\' || body + 1 >= text.size()) return -1;
  switch (text[body + 1]) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'u': {
      if (body + 6 > text.size()) return -1;
      unsigned code = 0;
      const char* first = text.data() + body + 2;
      const auto [end, error] = std::from_chars(first, first + 4, code, 16);
      if (error != std::errc() || end != first + 4) return -1;
      return code < 0x20 ? static_cast<int>(code) : -1;
    }
    default: return -1;
  }
}

// Finds the numbers beyond double range outside strings and comments, and
// the control characters strings begin with. Returns the text with each such
// number turned into a string of `marker` and its digits, or an empty
// marker when none needs replacing.
std::string mark_out_of_range_numbers(std::string_view text, int& marker) {
  std::vector<std::pair<size_t, size_t>> numbers;
  std::array<bool, 32> leading{};
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\0') break;  // the parser's end of input
    if (c == '"') {
      if (int control = leading_control_char(text, i + 1); control >= 0) leading[control] = true;
      ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      i += 2;
      while (i < text.size() && text[i] != '\n' && text[i] != '\r' && text[i] != '\0') ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t close = text.find("*/", i + 2);
      i = close == std::string_view::npos ? text.size() : close + 2;
    } else if (c == '-' || is_digit(c)) {
      const size_t start = i;
      while (i < text.size() && (is_digit(text[i]) || text[i] == '.' || text[i] == 'e' ||
                                 text[i] == 'E' || text[i] == '+' || text[i] == '-')) {
        ++i;
      }
      if (is_out_of_range_number(text.substr(start, i - start))) numbers.emplace_back(start, i);
    } else {
      ++i;
    }
  }
  marker = -1;
  if (numbers.empty()) return {};
  for (int candidate = 0; candidate < 32; ++candidate) {
    if (!leading[candidate]) {
      marker = candidate;
      break;
    }
  }
  if (marker < 0) return {};  // every marker taken: the parser refuses the number

  char escape[8];
  std::snprintf(escape, sizeof escape, "\"\\u%04x", static_cast<unsigned>(marker));
  std::string out;
  out.reserve(text.size() + numbers.size() * 8);
  size_t done = 0;
  for (const auto& [start, end] : numbers) {
    out.append(text.substr(done, start - done));
    out += escape;
    out.append(text.substr(start, end - start));
    out += '"';
    done = end;
  }
  out.append(text.substr(done));
  return out;
}

// Turns the marked strings into raw number values.
void restore_raw_numbers(json& document, char marker) {
  std::vector<json*> stack{&document};
  while (!stack.empty()) {
    json* node = stack.back();
    stack.pop_back();
    if (node->is_structured()) {
      for (json& child : *node) stack.push_back(&child);
    } else if (node->is_string()) {
      const std::string& text = node->get_ref<const std::string&>();
      if (!text.empty() && text[0] == marker) {
        *node = json::binary(std::vector<uint8_t>(text.begin() + 1, text.end()), kRawNumberSubtype);
      }
    }
  }
}

bool is_raw_number(const json& value) {
  return value.is_binary() && value.get_binary().has_subtype() &&
         value.get_binary().subtype() == kRawNumberSubtype;
}

void append_scalar(std::string& out, const json& value) {
  if (is_raw_number(value)) {
    const auto& bytes = value.get_binary();
    out.append(bytes.begin(), bytes.end());
  } else {
    out += value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

void append_key(std::string& out, const std::string& key) {
  out += json(key).dump(-1, ' ', false, json::error_handler_t::replace);
  out += ": ";
}

// Writes the value as dump(4) does, starting at `indent`, with a stack of
// open containers instead of recursion.
void append_value(std::string& out, const json& root, int indent) {
  struct Open {
    const json* node;
    json::const_iterator next;
    int indent;
    bool first;
  };
  std::vector<Open> stack;
  auto begin = [&](const json& node, int at) {
    if (!node.is_structured()) {
      append_scalar(out, node);
    } else if (node.empty()) {
      out += node.is_object() ? "{}" : "[]";
    } else {
      out += node.is_object() ? "{\n" : "[\n";
      stack.push_back({&node, node.cbegin(), at, true});
    }
  };
  begin(root, indent);
  while (!stack.empty()) {
    Open& top = stack.back();
    if (top.next == top.node->cend()) {
      out += '\n';
      out.append(static_cast<size_t>(top.indent), ' ');
      out += top.node->is_object() ? '}' : ']';
      stack.pop_back();
      continue;
    }
    if (!top.first) out += ",\n";
    top.first = false;
    const int inner = top.indent + 4;
    out.append(static_cast<size_t>(inner), ' ');
    if (top.node->is_object()) append_key(out, top.next.key());
    const json& child = *top.next;
    ++top.next;
    begin(child, inner);  // may grow the stack: `top` is not used after this
  }
}

// The parser keeps its own stack; the limit protects everything that later
// walks the document (copies, dumps, comparisons all recurse).
bool limit_depth(int depth, json::parse_event_t event, json&) {
  if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
      depth >= kMaxSettingsDepth) {
    throw TooDeep{};
  }
  return true;
}

}  // namespace

bool parse_limited_json(std::string_view text, json& document) {
  try {
    document = json::parse(text, limit_depth, true, /*ignore_comments=*/false);
    return true;
  } catch (const TooDeep&) {
  } catch (const json::exception&) {
  }
  document = json();
  return false;
}

std::string parse_settings_text(std::string_view text, json& document) {
  int marker = -1;
  const std::string marked = mark_out_of_range_numbers(text, marker);
  const std::string_view input = marker >= 0 ? std::string_view(marked) : text;
  try {
    document = json::parse(input, limit_depth, true, /*ignore_comments=*/true);
  } catch (const TooDeep&) {
    document = json();
    return "the document is nested deeper than " + std::to_string(kMaxSettingsDepth) + " levels";
  } catch (const json::exception& error) {
    document = json();
    return error.what();
  }
  if (marker >= 0) restore_raw_numbers(document, static_cast<char>(marker));
  return {};
}

std::string escape_ill_formed_utf8(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    bool well_formed = length != 0 && i + length <= text.size();
    for (size_t k = 1; well_formed && k < length; ++k) {
      const unsigned char c = byte(i + k);
      well_formed = k == 1 ? c >= low && c <= high : c >= 0x80 && c <= 0xBF;
    }
    if (well_formed) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // One byte at a time: the next byte may start a good character.
      out += "\\x";
      out += kHex[lead >> 4];
      out += kHex[lead & 15];
      ++i;
    }
  }
  return out;
}

std::string raw_number_in(const json& value) {
  std::vector<const json*> stack{&value};
  while (!stack.empty()) {
    const json* node = stack.back();
    stack.pop_back();
    if (is_raw_number(*node)) {
      const auto& bytes = node->get_binary();
      return std::string(bytes.begin(), bytes.end());
    }
    if (node->is_structured()) {
      for (const json& child : *node) stack.push_back(&child);
    }
  }
  return {};
}

std::string write_settings_text(const std::vector<SettingsMember>& members) {
  if (members.empty()) return "{}\n";
  std::string out = "{\n";
  bool first = true;
  for (const auto& [key, value] : members) {
    if (!first) out += ",\n";
    first = false;
    out += "    ";
    append_key(out, *key);
    append_value(out, *value, 4);
  }
  out += "\n}\n";
  return out;
}

std::string write_settings_value(const json& value) {
  std::string out;
  append_value(out, value, 0);
  return out;
}

}  // namespace skellan::config
