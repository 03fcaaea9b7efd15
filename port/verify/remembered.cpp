// File: verify/remembered.cpp
//
// The remembered verification outcome: the outcome setting with the
// fingerprint (size and modification time) of the image it belongs to.

#include "qstl/verify/verification.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "qstl/settings/settings.h"

namespace qstl::disc {

// Builds "size:seconds" from file metadata without reading the contents: 4096 bytes last written
// at second 1700000000 give "4096:1700000000". An empty path, or an error from either query, gives
// an empty string, which the callers here treat as no fingerprint.
std::string fingerprint(std::string_view path) {
  if (path.empty()) return {};
  // The char8_t view makes the bytes count as UTF-8 rather than as the platform's narrow encoding.
  const std::filesystem::path native(
      std::u8string_view(reinterpret_cast<const char8_t*>(path.data()), path.size()));
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(native, error);
  if (error) return {};
  const auto written = std::filesystem::last_write_time(native, error);
  if (error) return {};
  const auto seconds = std::chrono::floor<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(written));
  return fmt::format("{}:{}", size, seconds.time_since_epoch().count());
}

std::uint8_t stored_verification(std::string_view path) {
  const Settings::Backend& backend = settings().backend;
  const auto outcome = static_cast<std::uint8_t>(backend.discVerification.get());
  if (outcome == kOutcomeNotVerified) return kOutcomeNotVerified;
  const std::string& stored = backend.discFingerprint.get();
  // The empty check has to stay: a file that can't be queried also has an empty fingerprint, and
  // two empty strings would match and keep the old outcome alive.
  if (stored.empty() || fingerprint(path) != stored) return kOutcomeNotVerified;
  return outcome;
}

// True when an outcome is stored but doesn't hold for this path, because the fingerprint differs
// or can't be taken. With nothing stored, or with an empty path, there is nothing to be stale.
bool stored_result_stale(std::string_view path) {
  const auto outcome = static_cast<std::uint8_t>(settings().backend.discVerification.get());
  return outcome != kOutcomeNotVerified && !path.empty() &&
         stored_verification(path) == kOutcomeNotVerified;
}

void record_verification(std::string_view path, std::uint8_t outcome) {
  if (outcome != kOutcomeVerified && outcome != kOutcomeMismatchAccepted) {
    outcome = kOutcomeNotVerified;
  }
  std::string print;
  if (outcome != kOutcomeNotVerified) {
    print = fingerprint(path);
    // An outcome that can't be tied to a file is dropped, so whatever else is written below as an
    // outcome comes with a non-empty fingerprint.
    if (print.empty()) outcome = kOutcomeNotVerified;
  }
  Settings::Backend& backend = settings().backend;
  backend.discVerification.set(static_cast<DiscVerification>(outcome));
  backend.discFingerprint.set(std::move(print));
}

void clear_verification() { record_verification({}, kOutcomeNotVerified); }

std::string_view verification_name(std::uint8_t outcome) {
  switch (outcome) {
    case kOutcomeNotVerified:
      return "Not verified";
    case kOutcomeVerified:
      return "Verified";
    case kOutcomeMismatchAccepted:
      return "Doesn't match the known good copy";
    default:
      return {};
  }
}

}  // namespace qstl::disc
