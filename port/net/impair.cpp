// Impairment text, generator and per-datagram decision.
#include "qstl/net/impair.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace qstl::net {
namespace {

// Parses impairment settings and turns them into a drop, delay or duplicate decision for each
// datagram. parse_impair and make_impair build the settings, set_impair_state loads them, and
// impair_decide draws from the generator word kept in that state. The same seed and settings
// therefore give the same run of decisions.
constexpr std::uint32_t kMaxTimeUs = 10'000'000;
// The full rate means certainty: a draw below 1,000,000 is always less than it.
constexpr std::uint32_t kMaxRatePpm = 1'000'000;

std::string trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
  return text.substr(begin, end - begin);
}

// A number made of digits and at most one point, then a unit taken as is;
// the value scaled by the unit's factor, rounded half away from zero, and
// at most `limit`.
std::optional<std::uint32_t> parse_scaled(const std::string& value, std::initializer_list<std::pair<const char*, double>> units,
                                          std::uint32_t limit) {
  std::size_t length = 0;
  bool point = false;
  bool digit = false;
  for (; length < value.size(); ++length) {
    const char c = value[length];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digit) return std::nullopt;
  const std::string number = value.substr(0, length);
  // "1.5ms" splits into 1.5 and "ms" and gives 1500. The unit must match exactly, so a missing
  // one, or a blank before it as in "5 ms", is refused.
  const std::string unit = value.substr(length);
  const double parsed = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(parsed)) return std::nullopt;
  for (const auto& [name, factor] : units) {
    if (unit != name) continue;
    const double scaled = parsed * factor;
    // Written as a negation so that a NaN would fail as well. The limit is a whole number, so
    // rounding afterwards cannot exceed it.
    if (!(scaled <= static_cast<double>(limit))) return std::nullopt;
    return static_cast<std::uint32_t>(std::round(scaled));
  }
  return std::nullopt;
}

std::optional<std::uint32_t> parse_seed(const std::string& value) {
  if (value.empty()) return std::nullopt;
  std::uint64_t seed = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    seed = seed * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after each digit, so the 64-bit value never gets near overflow however long the text
    // is.
    if (seed > 0xFFFF'FFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(seed);
}

}  // namespace

bool parse_impair(const std::string& text, Impair& out, std::string& error) {
  const std::string whole = trim(text);
  // Collected apart from `out`, which is written only on success; a failed parse leaves the
  // caller's settings as they were.
  Impair result{0, 0, 0, 0, 1};
  if (whole.empty() || whole == "off") {
    out = result;
    return true;
  }
  static constexpr const char* kKeys[] = {"delay", "jitter", "loss", "dup", "seed"};
  bool seen[5] = {};
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = whole.find(',', start);
    // An empty item, as after a trailing comma, fails the key=value test below.
    const std::string item = trim(whole.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    const std::size_t equals = item.find('=');
    if (item.empty() || equals == std::string::npos) {
      error = "impairment item '" + item + "' is not key=value";
      return false;
    }
    const std::string key = trim(item.substr(0, equals));
    const std::string value = trim(item.substr(equals + 1));
    int index = -1;
    for (int i = 0; i < 5; ++i) {
      if (key == kKeys[i]) index = i;
    }
    if (index < 0) {
      error = "unknown impairment key '" + key + "' (delay, jitter, loss, dup, seed)";
      return false;
    }
    std::optional<std::uint32_t> parsed;
    if (index <= 1) {
      parsed = parse_scaled(value, {{"us", 1.0}, {"ms", 1000.0}, {"s", 1'000'000.0}}, kMaxTimeUs);
    } else if (index <= 3) {
      parsed = parse_scaled(value, {{"ppm", 1.0}, {"%", 10'000.0}}, kMaxRatePpm);
    } else {
      parsed = parse_seed(value);
    }
    if (!parsed) {
      error = "bad impairment value '" + item + "' (times in us, ms or s; rates in % or ppm)";
      return false;
    }
    if (seen[index]) {
      error = "impairment key '" + key + "' given twice";
      return false;
    }
    seen[index] = true;
    switch (index) {
      case 0: result.delay_us = *parsed; break;
      case 1: result.jitter_us = *parsed; break;
      case 2: result.loss_ppm = *parsed; break;
      case 3: result.dup_ppm = *parsed; break;
      default: result.seed = *parsed; break;
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // A seed of 0 is accepted in the text but would freeze the generator, so it becomes 1.
  if (result.seed == 0) result.seed = 1;
  out = result;
  return true;
}

// Rates above the maximum are clamped here, where the text parser refuses them; times are taken as
// given.
Impair make_impair(std::uint32_t delay_us, std::uint32_t jitter_us, std::uint32_t loss_ppm, std::uint32_t dup_ppm,
                   std::uint32_t seed) {
  return Impair{delay_us, jitter_us, loss_ppm > kMaxRatePpm ? kMaxRatePpm : loss_ppm,
                dup_ppm > kMaxRatePpm ? kMaxRatePpm : dup_ppm, seed == 0 ? 1u : seed};
}

// The seed does not count, since alone it changes nothing.
bool impair_active(const Impair& impair) {
  return impair.delay_us != 0 || impair.jitter_us != 0 || impair.loss_ppm != 0 || impair.dup_ppm != 0;
}

// A xorshift step. Zero maps to zero for ever, while a nonzero state never becomes zero, which is
// why seeds are forced to be nonzero.
std::uint32_t next_random(std::uint32_t& state) {
  std::uint32_t x = state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state = x;
  return x;
}

std::uint32_t random_below(std::uint32_t& state, std::uint32_t n) {
  // Taking the high half of the product scales the draw to 0 through n - 1 without a division: for
  // n = 1,000,000 a draw of 2^31 gives 500,000.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * next_random(state)) >> 32);
}

void set_impair_state(ImpairState& state, const Impair* impair) {
  if (impair != nullptr && impair_active(*impair)) {
    // Loading settings restarts the random sequence from the seed, even if they are the same as
    // before.
    state = ImpairState{impair->delay_us, impair->jitter_us, impair->loss_ppm, impair->dup_ppm,
                        impair->seed == 0 ? 1u : impair->seed, true};
  } else {
    // Null settings, or ones without effect, reset the state.
    state = ImpairState{};
  }
}

std::uint32_t sample_delay(ImpairState& state) {
  if (state.jitter_us == 0) return state.delay_us;
  // Jitter only ever adds: a delay of 100 with jitter 20 gives 100 to 120, both ends included.
  return state.delay_us + random_below(state.random, state.jitter_us + 1);
}

ImpairDecision impair_decide(ImpairState& state) {
  ImpairDecision decision;
  // A rate of zero makes no draw, so switching loss on or off also shifts the numbers that later
  // decisions see.
  if (state.loss_ppm != 0 && random_below(state.random, kMaxRatePpm) < state.loss_ppm) {
    decision.count = 0;
    return decision;
  }
  decision.delay_us[0] = sample_delay(state);
  if (state.dup_ppm != 0 && random_below(state.random, kMaxRatePpm) < state.dup_ppm) {
    // The duplicate draws its own delay, so with jitter it may leave before the first copy.
    decision.delay_us[1] = sample_delay(state);
    decision.count = 2;
  }
  return decision;
}

}  // namespace qstl::net
