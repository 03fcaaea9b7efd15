// Fuzz target: settings arrive as text from the command line ("--cvar"),
// from QSTL_* variables and from the host of an online game. Each line of
// the input is tried as every one of these; the sanitisers must always give
// an accepted value, and give it again when fed their own result. After each
// input every layer is emptied and every setting reset.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/settings/overrides.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/online_ui.h"
#include "settings/env_translate.h"
#include "settings/sanitizers.h"
#include "skellan/config/layer.h"

namespace {

namespace detail = qstl::settings_detail;

void reset_all_settings() {
  for (skellan::config::Layer* layer :
       {&qstl::command_line_layer(), &qstl::environment_layer(), &qstl::netplay_layer()}) {
    const auto held = layer->vars();
    for (auto* var : held) layer->release(*var);
  }
  for (const qstl::SettingBinding& binding : qstl::settings_env_overrides()) binding.var->reset();
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

void check_sanitizers(std::string_view line) {
  const std::string rate = detail::sanitize_frame_rate(line);
  if (rate != "original" && rate != "unlimited" && rate != "display") {
    if (!all_digits(rate) || rate.size() > 4) std::abort();
    const int value = std::stoi(rate);
    if (value < 30 || value > 1000) std::abort();
  }
  if (detail::sanitize_frame_rate(rate) != rate) std::abort();

  const std::string name = detail::sanitize_player_name(line);
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) std::abort();
  }
  if (detail::sanitize_player_name(name) != name) std::abort();
  const std::string url = detail::sanitize_server_url(line);
  if (detail::sanitize_server_url(url) != url) std::abort();

  int32_t number = 0;
  std::memcpy(&number, line.data(), line.size() < sizeof number ? line.size() : sizeof number);
  for (int32_t (*sanitize)(int32_t) : {detail::sanitize_window_size, detail::sanitize_power_of_two,
                                       detail::sanitize_sample_count, detail::sanitize_ui_scale}) {
    const int32_t once = sanitize(number);
    if (sanitize(once) != once) std::abort();
  }
}

void check_env_translation(std::string_view line) {
  for (uint8_t kind = 0; kind < 6; ++kind) {
    const auto translated = detail::translate_env(kind, line);
    if (!translated) continue;
    if (kind == detail::kEnvFirstNumber || kind == detail::kEnvSecondNumber) {
      // A size always fits in 32 bits.
      if (!all_digits(*translated) || translated->size() > 10) std::abort();
      if (std::stoull(*translated) > 0xFFFF'FFFFull) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }

  for (const std::string& line : lines) {
    check_sanitizers(line);
    check_env_translation(line);
  }

  qstl::apply_cvars(lines);
  reset_all_settings();

  // The environment: the lines in turn as the variables that translate.
  static const char* const kNames[] = {"QSTL_WINDOW", "QSTL_TIME_SCALE", "QSTL_FRAME_RATE",
                                       "QSTL_VSYNC", "QSTL_SERVER_URL"};
  for (size_t i = 0; i < std::size(kNames) && i < lines.size(); ++i) {
    if (lines[i].find('\0') == std::string::npos) setenv(kNames[i], lines[i].c_str(), 1);
  }
  qstl::apply_env_overrides();
  for (const char* name : kNames) unsetenv(name);
  reset_all_settings();

  // The host's values: the whole input as one text.
  qstl::ui::online_ui::apply_host_settings_text(text.c_str());
  qstl::clear_host_settings();
  reset_all_settings();
  return 0;
}
