// Fuzz target: configuration values arrive as text (environment, command
// line, online host) and as JSON (the settings file). Every conversion must
// either give a value or refuse with InvalidValueError; an accepted number
// must read back the same, and an enumeration index stays below its count.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "skellan/config/convert.h"

namespace {

using skellan::config::InvalidValueError;
namespace detail = skellan::config::detail;

constexpr std::string_view kNames[] = {"unknown", "verified", "mismatch-accepted"};

template <typename F>
void refused_or_done(F&& convert) {
  try {
    convert();
  } catch (const InvalidValueError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  refused_or_done([&] { detail::parse_flag_text(text); });
  refused_or_done([&] {
    int value = detail::parse_int_text(text);
    if (detail::parse_int_text(std::to_string(value)) != value) std::abort();
  });
  refused_or_done([&] {
    if (detail::parse_enum_index(kNames, text) >= std::size(kNames)) std::abort();
  });

  nlohmann::json document = nlohmann::json::parse(text, nullptr, false, true);
  if (document.is_discarded()) return 0;
  auto each = [&](const nlohmann::json& value) {
    refused_or_done([&] { detail::string_from_json(value); });
    refused_or_done([&] { detail::flag_from_json(value); });
    refused_or_done([&] {
      int number = detail::int_from_json(value);
      nlohmann::json out;
      detail::int_to_json(out, number);
      if (detail::int_from_json(out) != number) std::abort();
    });
    refused_or_done([&] {
      uint8_t index = detail::enum_index_from_json(kNames, value);
      if (index >= std::size(kNames)) std::abort();
      nlohmann::json out;
      detail::enum_to_json(out, kNames, index);
      if (detail::enum_index_from_json(kNames, out) != index) std::abort();
    });
  };
  each(document);
  if (document.is_structured()) {
    for (const auto& member : document) each(member);
  }
  return 0;
}
