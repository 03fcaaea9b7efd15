// File: skellan/config/convert.cpp
//
// Text and JSON conversion of configuration values.
#include "skellan/config/convert.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

namespace skellan::config::detail {
namespace {

constexpr const char* kExpectedInteger = "expected an integer";
constexpr const char* kIntegerOutOfRange = "integer is out of range";

bool is_c_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Decimal, or hexadecimal after "0x"/"0X" when at least one digit follows
// (a bare "0x" is read as decimal and fails). Every character must be a
// digit; no value above 2^64-1.
std::optional<uint64_t> parse_unsigned_text(std::string_view text) {
  uint64_t base = 10;
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    auto digit = static_cast<uint64_t>(digit_value(c));
    if (digit >= base) return std::nullopt;
    if (value > (std::numeric_limits<uint64_t>::max() - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

// A JSON floating value that is finite, within 2^53 in magnitude and whole.
std::optional<int64_t> integral_float(double value) {
  constexpr double kLimit = 9007199254740992.0;  // 2^53
  if (!std::isfinite(value) || std::fabs(value) > kLimit || value != std::trunc(value)) {
    return std::nullopt;
  }
  return static_cast<int64_t>(value);
}

[[noreturn]] void throw_unknown_name(std::string_view text) {
  std::string message = "unknown enum name '";
  message += text;
  message += '\'';
  throw InvalidValueError(std::move(message));
}

}  // namespace

std::string_view trim_space(std::string_view text) {
  while (!text.empty() && is_c_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c_space(text.back())) text.remove_suffix(1);
  return text;
}

bool parse_flag_text(std::string_view text) {
  std::string_view word = trim_space(text);
  for (std::string_view yes : {"true", "1", "on", "yes"}) {
    if (word == yes) return true;
  }
  for (std::string_view no : {"false", "0", "off", "no"}) {
    if (word == no) return false;
  }
  throw InvalidValueError("expected true, false, 1, 0, on, off, yes or no");
}

int parse_int_text(std::string_view text) {
  std::string_view number = trim_space(text);
  bool negative = false;
  if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  std::optional<uint64_t> magnitude = parse_unsigned_text(number);
  constexpr uint64_t kMaxPositive = uint64_t{1} << 63;  // 2^63, one more than INT64_MAX
  if (!magnitude || *magnitude > (negative ? kMaxPositive : kMaxPositive - 1)) {
    throw InvalidValueError(kExpectedInteger);
  }
  int64_t value = negative ? static_cast<int64_t>(0 - *magnitude) : static_cast<int64_t>(*magnitude);
  return check_int_range(value);
}

int check_int_range(int64_t value) {
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    throw InvalidValueError(kIntegerOutOfRange);
  }
  return static_cast<int>(value);
}

uint8_t check_byte_range(uint64_t value) {
  if (value >= 256) throw InvalidValueError(kIntegerOutOfRange);
  return static_cast<uint8_t>(value);
}

uint8_t check_enum_index(std::span<const std::string_view> names, uint64_t value) {
  uint8_t byte = check_byte_range(value);
  if (byte >= names.size()) throw InvalidValueError("enum value is out of range");
  return byte;
}

uint8_t parse_enum_index(std::span<const std::string_view> names, std::string_view text) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return static_cast<uint8_t>(i);
  }
  std::string_view number = trim_space(text);
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  std::optional<uint64_t> value = parse_unsigned_text(number);
  if (!value) throw_unknown_name(text);
  return check_enum_index(names, *value);
}

std::string json_text(const nlohmann::json& value) {
  return value.get_ref<const std::string&>();
}

std::string string_from_json(const nlohmann::json& value) {
  if (!value.is_string()) throw InvalidValueError("expected a string");
  return json_text(value);
}

bool flag_from_json(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_unsigned()) {
    auto number = value.get<uint64_t>();
    if (number <= 1) return number == 1;
  } else if (value.is_number_integer()) {
    auto number = value.get<int64_t>();
    if (number == 0 || number == 1) return number == 1;
  }
  throw InvalidValueError("expected a boolean");
}

int int_from_json(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    auto number = value.get<uint64_t>();
    if (number >= (uint64_t{1} << 31)) throw InvalidValueError(kIntegerOutOfRange);
    return static_cast<int>(number);
  }
  if (value.is_number_integer()) return check_int_range(value.get<int64_t>());
  if (value.is_number_float()) {
    std::optional<int64_t> whole = integral_float(value.get<double>());
    if (!whole) throw InvalidValueError(kExpectedInteger);
    return check_int_range(*whole);
  }
  throw InvalidValueError(kExpectedInteger);
}

uint8_t enum_index_from_json(std::span<const std::string_view> names,
                             const nlohmann::json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == text) return static_cast<uint8_t>(i);
    }
    throw_unknown_name(text);
  }
  uint64_t number;
  if (value.is_number_unsigned()) {
    number = value.get<uint64_t>();
  } else if (value.is_number_integer()) {
    int64_t signed_number = value.get<int64_t>();
    if (signed_number < 0) throw InvalidValueError(kIntegerOutOfRange);
    number = static_cast<uint64_t>(signed_number);
  } else if (value.is_number_float()) {
    std::optional<int64_t> whole = integral_float(value.get<double>());
    if (!whole) throw InvalidValueError(kExpectedInteger);
    if (*whole < 0) throw InvalidValueError(kIntegerOutOfRange);
    number = static_cast<uint64_t>(*whole);
  } else {
    throw InvalidValueError("expected an enum name");
  }
  return check_enum_index(names, number);
}

void string_to_json(nlohmann::json& out, const std::string& value) { out = value; }

void flag_to_json(nlohmann::json& out, bool value) { out = value; }

void int_to_json(nlohmann::json& out, int value) { out = static_cast<int64_t>(value); }

void enum_to_json(nlohmann::json& out, std::span<const std::string_view> names, uint8_t value) {
  if (value < names.size()) {
    out = std::string(names[value]);
  } else {
    out = static_cast<uint64_t>(value);
  }
}

}  // namespace skellan::config::detail
