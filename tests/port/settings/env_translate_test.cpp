// Environment value translations.
#include "settings/env_translate.h"

#include <gtest/gtest.h>

namespace {

using namespace qstl::settings_detail;

struct Case {
  uint8_t kind;
  const char* text;
  std::optional<std::string> expected;
};

TEST(EnvTranslate, Table) {
  const Case cases[] = {
      {kEnvText, "wss://x", "wss://x"},
      // Only "0" means false.
      {kEnvFlag, "0", "false"},
      {kEnvFlag, "false", "true"},
      {kEnvFlag, "no", "true"},
      {kEnvFlag, "1", "true"},
      {kEnvPercentFactor, "1.5", "150"},
      {kEnvPercentFactor, "0", "0"},
      {kEnvPercentFactor, "-0", "0"},
      {kEnvPercentFactor, "200", "20000"},  // the setting's range clamps later
      {kEnvPercentFactor, "0.005", "1"},    // halves round away from zero
      {kEnvPercentFactor, "2x", "200"},     // read from the start
      {kEnvPercentFactor, "-1", std::nullopt},
      {kEnvPercentFactor, "abc", std::nullopt},
      {kEnvPercentFactor, "inf", std::nullopt},
      {kEnvPercentFactor, "nan", std::nullopt},
      // Decimal only: a hexadecimal text is read up to its "x".
      {kEnvPercentFactor, "0x10", "0"},
      {kEnvPercentFactor, ".5", "50"},
      {kEnvPercentFactor, "5.", "500"},
      {kEnvPercentFactor, "1e", "100"},   // an exponent without digits is not read
      {kEnvPercentFactor, "1.5e1", "1500"},
      {kEnvPercentFactor, ".", std::nullopt},
      {kEnvPercentFactor, "-", std::nullopt},
      // However large, the number goes on in decimal for the setting to judge.
      {kEnvPercentFactor, "1e20", "10000000000000000000000"},
      {kEnvFirstNumber, "1920x1080", "1920"},
      {kEnvSecondNumber, "1920X1080", "1080"},
      {kEnvSecondNumber, "1920*1080", "1080"},
      {kEnvFirstNumber, "1920,1080", "1920"},
      {kEnvSecondNumber, "100x100junk", "100"},
      {kEnvFirstNumber, "1920 1080", std::nullopt},
      {kEnvSecondNumber, "1920", std::nullopt},
      // Sizes are read with overflow checks: beyond 32 bits, or negative
      // (which "%u" would wrap), they are not valid.
      {kEnvFirstNumber, "4294967296x1", std::nullopt},
      {kEnvSecondNumber, "4294967296x1", std::nullopt},
      {kEnvSecondNumber, "1x4294967296", std::nullopt},
      {kEnvFirstNumber, "99999999999999999999999x1", std::nullopt},
      {kEnvFirstNumber, "4294967295x1", "4294967295"},  // the setting refuses it later
      {kEnvFirstNumber, "-1x5", std::nullopt},
      {kEnvSecondNumber, "640x-480", std::nullopt},
      {kEnvFirstNumber, " +640x480", "640"},
      {kEnvSecondNumber, "1920x 1080", "1080"},
      {kEnvSecondNumber, "1920x", std::nullopt},
      {9, "x", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translate_env(c.kind, c.text), c.expected) << int(c.kind) << " " << c.text;
  }
}

}  // namespace
