// File: qstl/net/impair.h
//
// Test impairment of outgoing datagrams: the text form read from
// "--net-impair" and QSTL_NET_IMPAIR, the record's normalisation, the 32-bit
// xorshift generator and the per-datagram decision (drop, one copy or two,
// each with its own delay).
//
// The text is a comma-separated list of key=value items with the keys
// "delay" and "jitter" (times in us, ms or s, at most 10 s), "loss" and "dup"
// (rates in % or ppm, at most 100 %) and "seed" (a decimal below 2^32); an
// empty text or "off" gives the defaults. A fixed seed and the same sends
// always give the same drops, delays and duplicates.
#pragma once

#include <cstdint>
#include <string>

#include "qstl/net/transport.h"

namespace qstl::net {

// Parses an impairment text into `out`. On failure `out` is left as it was
// and `error` holds a message quoting the offending item or key.
bool parse_impair(const std::string& text, Impair& out, std::string& error);

// The record installed by a transport: loss and dup clamped to 1,000,000,
// a seed of 0 turned into 1.
Impair make_impair(std::uint32_t delay_us, std::uint32_t jitter_us, std::uint32_t loss_ppm, std::uint32_t dup_ppm,
                   std::uint32_t seed);

// True when any of delay, jitter, loss or dup is non-zero; the seed alone
// does not count.
bool impair_active(const Impair& impair);

// The generator: advances `state` (never 0) and returns the new value.
std::uint32_t next_random(std::uint32_t& state);
// A uniform value below `n` from one draw.
std::uint32_t random_below(std::uint32_t& state, std::uint32_t n);

// The impairment settings and generator of one datagram layer.
struct ImpairState {
  std::uint32_t delay_us = 0;
  std::uint32_t jitter_us = 0;
  std::uint32_t loss_ppm = 0;
  std::uint32_t dup_ppm = 0;
  std::uint32_t random = 1;
  bool active = false;
};

// Installs `impair` (or turns the impairment off for a null or inactive
// record), restarting the generator from its seed.
void set_impair_state(ImpairState& state, const Impair* impair);

// delay_us plus, with jitter, a uniform value from 0 to jitter_us.
std::uint32_t sample_delay(ImpairState& state);

// What happens to one datagram: 0 copies (dropped), 1 or 2, each with its
// delay in microseconds.
struct ImpairDecision {
  int count = 1;
  std::uint32_t delay_us[2] = {0, 0};
};
ImpairDecision impair_decide(ImpairState& state);

}  // namespace qstl::net
