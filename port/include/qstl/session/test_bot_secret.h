// File: qstl/session/test_bot_secret.h
//
// The join secrets of the in-process test bots: a fixed base plus the bot's
// number (1 to 3). They are known to anyone who reads this file, so only
// the bots' own in-process host accepts them; a host or a guest of a real
// lobby never uses them. Pure values, any thread.
#pragma once

#include <cstdint>

namespace qstl::session {

inline constexpr std::uint64_t kTestBotSecretBase = 0x51534C424F540000ull;  // "QSLBOT\0\0"
inline constexpr std::uint32_t kMaxTestBots = 3;

inline constexpr bool is_test_bot_secret(std::uint64_t secret) {
  return secret > kTestBotSecretBase && secret <= kTestBotSecretBase + kMaxTestBots;
}

}  // namespace qstl::session
