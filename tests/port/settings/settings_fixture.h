// A clean slate for tests of the process-wide settings: every setting back
// at its default, no override layer holding anything, and the store loaded
// from a private folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "qstl/settings/config_file.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/settings.h"
#include "skellan/config/layer.h"
#include "support/scratch_dir.h"

namespace qstl::testing_support {

inline void reset_all_settings() {
  for (skellan::config::Layer* layer :
       {&command_line_layer(), &environment_layer(), &netplay_layer()}) {
    const auto held = layer->vars();
    for (auto* var : held) layer->release(*var);
  }
  for (const SettingBinding& binding : settings_env_overrides()) binding.var->reset();
}

// Points the store at no settings file: a later save (a window's hide, the
// launcher's, the program's exit) writes nothing.
inline void forget_settings_file() { load_settings(""); }

// A settings file in a test's private folder. The store is pointed at no
// file once it ends, so that no save after the test writes the removed
// folder back.
class ScratchSettingsFile {
 public:
  explicit ScratchSettingsFile(std::string_view prefix) : scratch_(prefix) {}
  ~ScratchSettingsFile() { forget_settings_file(); }
  ScratchSettingsFile(const ScratchSettingsFile&) = delete;
  ScratchSettingsFile& operator=(const ScratchSettingsFile&) = delete;

  const std::filesystem::path& dir() const { return scratch_.path(); }
  const std::string& path() const { return path_; }
  // Points the store at the file (a missing one too).
  skellan::config::Result load() const { return load_settings(path_); }

 private:
  test_support::ScratchDir scratch_;
  std::string path_ = (scratch_.path() / "config.json").string();
};

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_settings();
    // Loading a missing file points the store at this folder.
    settings_file_.load();
  }
  void TearDown() override { reset_all_settings(); }

  ScratchSettingsFile settings_file_{"qstl-settings"};
  const std::filesystem::path& dir_ = settings_file_.dir();
  const std::string& path_ = settings_file_.path();
};

}  // namespace qstl::testing_support
