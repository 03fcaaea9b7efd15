// File: skellan/config/convert.h
//
// Conversion of configuration values between text, JSON and the four value
// kinds: text (std::string), flag (bool), number (int) and enumerations of
// one byte with a name per value. Every refusal throws InvalidValueError
// with a fixed message:
//
//   "expected true, false, 1, 0, on, off, yes or no"   flag text
//   "expected a boolean"        flag JSON not a boolean, 0 or 1
//   "expected a string"         text JSON not a string
//   "expected an integer"       number text or JSON not an integer
//   "integer is out of range"   outside 32 bits; enumeration number > 255
//   "enum value is out of range"   enumeration number >= its value count
//   "unknown enum name '<text>'"   enumeration text neither name nor number
//   "expected an enum name"     enumeration JSON neither string nor number
//
// Conversion never clamps; the variable clamps and sanitises afterwards.
// Stateless; any thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

#include "skellan/config/var_base.h"

namespace skellan::config {

// An enumeration that a variable can hold: stored in one unsigned byte, its
// value names returned, in value order, by an `enum_names(E)` overload that
// argument-dependent lookup finds beside the enumeration.
template <typename E>
concept NamedEnum = std::is_enum_v<E> && std::is_same_v<std::underlying_type_t<E>, uint8_t> &&
                    requires(E value) {
                      { enum_names(value) } -> std::same_as<std::span<const std::string_view>>;
                    };

namespace detail {

// Leading and trailing C white space removed.
std::string_view trim_space(std::string_view text);

bool parse_flag_text(std::string_view text);
// Decimal or 0x-hexadecimal with an optional sign, within 32 bits.
int parse_int_text(std::string_view text);
int check_int_range(int64_t value);
uint8_t check_byte_range(uint64_t value);
// The value of a name (exact) or of an unsigned number text below `names`'
// count.
uint8_t parse_enum_index(std::span<const std::string_view> names, std::string_view text);
uint8_t check_enum_index(std::span<const std::string_view> names, uint64_t value);
// The characters of a JSON string value.
std::string json_text(const nlohmann::json& value);

std::string string_from_json(const nlohmann::json& value);
bool flag_from_json(const nlohmann::json& value);
int int_from_json(const nlohmann::json& value);
uint8_t enum_index_from_json(std::span<const std::string_view> names,
                             const nlohmann::json& value);

void string_to_json(nlohmann::json& out, const std::string& value);
void flag_to_json(nlohmann::json& out, bool value);
void int_to_json(nlohmann::json& out, int value);
// The name of the value, or the number itself when it has no name.
void enum_to_json(nlohmann::json& out, std::span<const std::string_view> names, uint8_t value);

template <NamedEnum E>
E parse_enum_text(std::string_view text) {
  return static_cast<E>(parse_enum_index(enum_names(E{}), text));
}

template <NamedEnum E>
E check_enum_range(uint8_t value) {
  return static_cast<E>(check_enum_index(enum_names(E{}), value));
}

}  // namespace detail

// How a value type meets text and JSON; one specialisation per kind.
template <typename T>
struct ValueCodec;

template <>
struct ValueCodec<std::string> {
  static std::string from_text(std::string_view text) { return std::string(text); }
  static std::string from_json(const nlohmann::json& value) {
    return detail::string_from_json(value);
  }
  static void to_json(nlohmann::json& out, const std::string& value) {
    detail::string_to_json(out, value);
  }
};

template <>
struct ValueCodec<bool> {
  static bool from_text(std::string_view text) { return detail::parse_flag_text(text); }
  static bool from_json(const nlohmann::json& value) { return detail::flag_from_json(value); }
  static void to_json(nlohmann::json& out, bool value) { detail::flag_to_json(out, value); }
};

template <>
struct ValueCodec<int> {
  static int from_text(std::string_view text) { return detail::parse_int_text(text); }
  static int from_json(const nlohmann::json& value) { return detail::int_from_json(value); }
  static void to_json(nlohmann::json& out, int value) { detail::int_to_json(out, value); }
};

template <NamedEnum E>
struct ValueCodec<E> {
  static E from_text(std::string_view text) { return detail::parse_enum_text<E>(text); }
  static E from_json(const nlohmann::json& value) {
    return static_cast<E>(detail::enum_index_from_json(enum_names(E{}), value));
  }
  static void to_json(nlohmann::json& out, E value) {
    detail::enum_to_json(out, enum_names(E{}), static_cast<uint8_t>(value));
  }
};

}  // namespace skellan::config
