// File: os/rng_testing.h
//
// Test hooks of the random-number generator: put every stream, flag,
// counter and audit table back to its initial state, and run the parse of a
// QSTL_RNG_PERTURB text without the environment. Tests only; call them while
// no other thread draws.
#pragma once

#include <string_view>

namespace qstl::rng::testing {

// Initial state everywhere: streams 1, inactive, no scopes, no hand-off, not
// counting, no session, perturbation unread, audit switch unread, counters and
// audit tables empty. Also clears the calling thread's simulation mark.
void reset();

// Applies text as if it were QSTL_RNG_PERTURB (with its standard-error
// line) and marks the perturbation initialised.
void apply_perturbation_text(std::string_view text);

// Forces the audit switch as if QSTL_RNG_AUDIT had been read.
void set_audit(bool on);

}  // namespace qstl::rng::testing
