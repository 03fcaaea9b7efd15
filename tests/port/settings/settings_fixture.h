// A clean slate for tests of the process-wide settings: every setting back
// at its default, no override layer holding anything, and the store loaded
// from a private folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all_settings();
    // Loading a missing file points the store at this folder.
    load_settings(path_);
  }
  void TearDown() override { reset_all_settings(); }

  test_support::ScratchDir scratch_{"qstl-settings"};
  const std::filesystem::path& dir_ = scratch_.path();
  const std::string path_ = (dir_ / "config.json").string();
};

}  // namespace qstl::testing_support
