// File: skellan/config/settings_text.h
//
// The text of the settings file: reading it into a JSON document and
// writing a document back, both safe on hostile files.
//
// Reading refuses documents nested deeper than kMaxSettingsDepth levels
// (nothing later recurses on more). A number beyond the range of a double
// does not fail the file: its member holds a raw number value instead (see
// raw_number_in), which the store reports as a rejected value and keeps,
// and which writing puts back as the same digits.
//
// Writing never recurses and gives the text nlohmann's dump(4) gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace skellan::config {

// Containers deeper than this (the root object is level 1) are refused.
inline constexpr int kMaxSettingsDepth = 64;

// The largest settings file that is read (4 MiB). A real one holds a few
// kilobytes; a larger file is refused before it is read, since parsing
// takes many times the file's size in memory.
inline constexpr uint64_t kMaxSettingsFileBytes = 4u << 20;

// The text with every byte of an ill-formed UTF-8 sequence written as
// "\xHH" (well-formed characters unchanged), for log lines.
std::string escape_ill_formed_utf8(std::string_view text);

// Parses settings text with comments allowed. Returns an empty text and
// fills `document` on success, else the reason (the parser's message, or
// "the document is nested deeper than 64 levels"). The root may be any
// value; the caller checks that it is an object.
std::string parse_settings_text(std::string_view text, nlohmann::json& document);

// Parses strict JSON (no comments, no raw numbers) nested at most
// kMaxSettingsDepth levels deep, for texts from other machines such as a
// host's settings. False on any error, with `document` left null.
bool parse_limited_json(std::string_view text, nlohmann::json& document);

// The digits of the first number beyond double range anywhere in the value,
// or empty when it holds none.
std::string raw_number_in(const nlohmann::json& value);

// One member of the written top-level object.
using SettingsMember = std::pair<const std::string*, const nlohmann::json*>;

// The text of an object with these members (sorted by key, each key once)
// indented by four spaces per level and ending in one newline; invalid
// UTF-8 in strings is replaced. Raw numbers are written as their digits.
std::string write_settings_text(const std::vector<SettingsMember>& members);
// The text of any value as write_settings_text formats members (without
// the trailing newline).
std::string write_settings_value(const nlohmann::json& value);

}  // namespace skellan::config
