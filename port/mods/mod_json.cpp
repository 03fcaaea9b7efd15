// The mod description reader: limits on the raw bytes, then every key of
// the object with its own message.
#include "qstl/mods/mod_json.h"

#include <nlohmann/json.hpp>

namespace qstl::mods {
namespace {

// Turns the bytes of a mod.json into a ModDescription, with a list of issues instead of a thrown
// error or an early verdict. Size, nesting depth, JSON syntax and the outer object are checked in
// that order, and the first of these to fail ends the read. After that one reader per key looks up
// its own key and reports on its own, so a single pass collects the problems of every key. A
// reader that refuses a value leaves an error in the issues, and the caller has to look there,
// because a description comes back either way.
constexpr size_t kMaxBytes = 65536;
constexpr size_t kMaxDepth = 16;
constexpr size_t kMaxFiles = 4096;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_tag_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

bool is_tag(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!is_tag_char(c)) return false;
  }
  return true;
}

// 1 to 9 digits; more than one must not start with '0' when `strict`.
bool is_number(std::string_view text, bool strict) {
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  return !(strict && text.size() > 1 && text.front() == '0');
}

// Expects text that is_number has accepted; it checks neither digits nor length itself.
uint32_t number_value(std::string_view digits) {
  uint32_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<uint32_t>(c - '0');
  return value;
}

// A key that gets a reader in read_mod_json must be listed here too, or it is read and still
// reported as unknown.
bool is_known_key(const std::string& key) {
  static constexpr const char* kKeys[] = {"id",    "version", "name",        "qstl",
                                          "files", "author",  "description", "affects"};
  for (const char* known : kKeys) {
    if (key == known) return true;
  }
  return false;
}

// The id is stored only after every check has passed, so it stays as it was after an error.
void read_id(const nlohmann::json& object, std::string_view folder_name, ModDescription& d) {
  const auto it = object.find("id");
  if (it == object.end()) return d.add_error("\"id\" is missing.");
  if (!it->is_string()) return d.add_error("\"id\" must be a string.");
  const std::string& id = it->get_ref<const std::string&>();
  if (!is_mod_id(id)) return d.add_error("\"id\" must be 1 to 64 characters of a-z, 0-9 and -.");
  if (id != folder_name) return d.add_error("\"id\" must equal the folder name.");
  d.id = id;
}

void read_version(const nlohmann::json& object, ModDescription& d) {
  const auto it = object.find("version");
  if (it == object.end()) return d.add_error("\"version\" is missing.");
  // The type test must come first, since get_ref throws when the value is not a string.
  if (!it->is_string() || !is_mod_version(it->get_ref<const std::string&>())) {
    return d.add_error("\"version\" must be a version like 1.0.0 (at most 32 characters).");
  }
  d.version = it->get_ref<const std::string&>();
}

// read_mod_json has already put the folder name into d.name, so a missing or refused name leaves
// that as the fallback.
void read_name(const nlohmann::json& object, ModDescription& d) {
  const auto it = object.find("name");
  if (it == object.end()) return;
  if (!it->is_string()) return d.add_error("\"name\" must be a string.");
  std::string name = printable_text(it->get_ref<const std::string&>());
  // Counted after printable_text, so the limits apply to the text that is kept, in code points and
  // not bytes.
  const size_t length = count_code_points(name);
  if (length < 1 || length > 64) return d.add_error("\"name\" must be 1 to 64 characters.");
  d.name = std::move(name);
}

void read_min_version(const nlohmann::json& object, std::string_view program_version,
                      ModDescription& d) {
  const auto it = object.find("qstl");
  if (it == object.end()) return;
  if (!it->is_string()) return d.add_error("\"qstl\" must be a string such as \">=0.1\".");
  const std::string& text = it->get_ref<const std::string&>();
  Version needed;
  if (!parse_min_version(text, needed)) {
    // The refused text is kept as well, but cleaned and cut, because it can hold anything of any
    // length. Accepted text needs neither: it is ">=" plus at most three 9-digit numbers and two
    // dots, 31 characters.
    d.min_version = cut_utf8(printable_text(text), 32);
    return d.add_error("\"qstl\" must look like >=1, >=1.2 or >=1.2.3.");
  }
  d.min_version = text;
  // The requirement stays in min_version even when the running program is too old for it.
  if (needed.compare(parse_program_version(program_version)) > 0) {
    d.add_error("Needs Quistal " + text.substr(2) + " or newer.");
  }
}

void read_files(const nlohmann::json& object, ModDescription& d) {
  const auto it = object.find("files");
  if (it == object.end()) return d.add_error("\"files\" is missing.");
  if (!it->is_array()) return d.add_error("\"files\" must be an array of paths.");
  if (it->empty() || it->size() > kMaxFiles) return d.add_error("\"files\" must list 1 to 4096 paths.");
  bool only_strings = true;
  for (const nlohmann::json& element : *it) {
    if (element.is_string()) {
      // Strings are kept in listed order, duplicates included, and other elements are skipped.
      // However many are skipped, one error is added after the loop. The paths themselves are not
      // checked here.
      d.files.push_back(element.get_ref<const std::string&>());
    } else {
      only_strings = false;
    }
  }
  if (!only_strings) d.add_error("\"files\" must contain only strings.");
}

void read_affects(const nlohmann::json& object, ModDescription& d) {
  const auto it = object.find("affects");
  if (it == object.end()) return;
  if (it->is_string() && it->get_ref<const std::string&>() == "gameplay") {
    d.affects = Affects::gameplay;
  } else if (it->is_string() && it->get_ref<const std::string&>() == "cosmetic") {
    d.affects = Affects::cosmetic;
  } else {
    // Reached for a wrong type as well as for an unknown word; affects then keeps its earlier
    // value.
    d.add_error("\"affects\" must be \"gameplay\" or \"cosmetic\".");
  }
}

}  // namespace

// Compares as numbers from major down to patch, so 1.10.0 is above 1.9.0.
int Version::compare(const Version& other) const {
  if (major != other.major) return major < other.major ? -1 : 1;
  if (minor != other.minor) return minor < other.minor ? -1 : 1;
  if (patch != other.patch) return patch < other.patch ? -1 : 1;
  return 0;
}

void ModDescription::add_error(std::string message) {
  push_issue(issues, Severity::error, std::string(), std::move(message));
}

// For optional text: a missing key is no error, empty text is accepted, and the field changes only
// on success.
void ModDescription::read_text_field(const nlohmann::json& object, const char* key,
                                     size_t max_chars, std::string& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_string()) return add_error(std::string("\"") + key + "\" must be a string.");
  std::string text = printable_text(it->get_ref<const std::string&>());
  if (count_code_points(text) > max_chars) {
    return add_error(std::string("\"") + key + "\" is longer than " + std::to_string(max_chars) +
                     " characters.");
  }
  field = std::move(text);
}

bool is_mod_version(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  // The '+' part is cut off before the search for '-', because it may hold a '-' itself.
  // "1.0.0+a-b" splits into "1.0.0" and "a-b"; the other order would leave "1.0.0+a" and refuse
  // it.
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    if (plus == 0 || !is_tag(text.substr(plus + 1))) return false;
    text = text.substr(0, plus);
  }
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    if (dash == 0 || !is_tag(text.substr(dash + 1))) return false;
    text = text.substr(0, dash);
  }
  const size_t dot1 = text.find('.');
  if (dot1 == std::string_view::npos) return false;
  const size_t dot2 = text.find('.', dot1 + 1);
  if (dot2 == std::string_view::npos) return false;
  return is_number(text.substr(0, dot1), true) &&
         is_number(text.substr(dot1 + 1, dot2 - dot1 - 1), true) &&
         is_number(text.substr(dot2 + 1), true);
}

bool parse_min_version(std::string_view text, Version& out) {
  if (text.substr(0, 2) != ">=") return false;
  text.remove_prefix(2);
  uint32_t numbers[3] = {};
  size_t count = 0;
  while (true) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (count == 3 || !is_number(part, false)) return false;
    numbers[count++] = number_value(part);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  // Parts not given count as 0, so ">=1.2" becomes 1.2.0. On failure out is untouched.
  out = {numbers[0], numbers[1], numbers[2]};
  return true;
}

// Never fails: it reads up to three numbers and stops at the first thing that does not fit.
// "1.2.3-dev" gives 1.2.3, "0.5" gives 0.5.0, and text without a leading digit gives 0.0.0.
Version parse_program_version(std::string_view text) {
  uint32_t numbers[3] = {};
  size_t at = 0;
  for (size_t n = 0; n < 3; ++n) {
    if (n > 0) {
      if (at >= text.size() || text[at] != '.') break;
      ++at;
    }
    size_t digits = 0;
    while (at < text.size() && digits < 9 && is_digit(text[at])) {
      numbers[n] = numbers[n] * 10 + static_cast<uint32_t>(text[at] - '0');
      ++at;
      ++digits;
    }
    if (digits == 0) break;
  }
  return {numbers[0], numbers[1], numbers[2]};
}

// Scans the raw bytes without parsing, so the depth is known before the parser runs. Brackets
// inside strings do not count: {"a":"[["} has depth 1, {"a":[1]} has depth 2.
size_t json_nesting_depth(std::string_view bytes) {
  size_t depth = 0;
  size_t deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : bytes) {
    if (in_string) {
      // Only the one character after a backslash is skipped, so an escaped quote does not end the
      // string, while the quote after an escaped backslash does.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Square and curly brackets share one counter and need not match; that is left to the
      // parser. A surplus closing bracket is ignored, as depth is unsigned and would wrap below 0.
      if (++depth > deepest) deepest = depth;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

ModDescription read_mod_json(std::string_view bytes, std::string_view folder_name,
                             std::string_view program_version) {
  ModDescription d;
  d.name = std::string(folder_name);
  if (bytes.size() > kMaxBytes) {
    d.add_error("mod.json is larger than 64 KiB.");
    return d;
  }
  if (json_nesting_depth(bytes) > kMaxDepth) {
    d.add_error("mod.json nests deeper than 16 levels.");
    return d;
  }
  nlohmann::json object;
  // With exceptions off, a syntax error yields a discarded value. The catch turns anything still
  // thrown, such as a failed allocation, into the same result, so both end in one message.
  try {
    object = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false,
                                   /*ignore_comments=*/false);
  } catch (...) {
    object = nlohmann::json(nlohmann::json::value_t::discarded);
  }
  if (object.is_discarded()) {
    d.add_error("mod.json is not valid JSON.");
    return d;
  }
  if (!object.is_object()) {
    d.add_error("mod.json must hold a JSON object.");
    return d;
  }
  read_id(object, folder_name, d);
  read_version(object, d);
  read_name(object, d);
  read_min_version(object, program_version, d);
  read_files(object, d);
  d.read_text_field(object, "author", 64, d.author);
  d.read_text_field(object, "description", 1024, d.description);
  read_affects(object, d);
  // The object keeps its keys sorted by byte value.
  for (const auto& [key, value] : object.items()) {
    // An unknown key is only a warning. Its name comes from the file, so it is cleaned and cut
    // before it goes into the message.
    if (!is_known_key(key)) {
      push_issue(d.issues, Severity::warning, std::string(),
                 "Unknown key \"" + cut_utf8(printable_text(key), 64) + "\" ignored.");
    }
  }
  return d;
}

}  // namespace qstl::mods
