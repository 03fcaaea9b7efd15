// File: verify/probe.cpp
//
// The quick, synchronous probe of a disc image path: missing file, readable
// image of the supported release, another release, another game, or
// nothing usable.

#include "qstl/verify/disc_check.h"

#include <filesystem>
#include <system_error>

namespace qstl::disc {
namespace {

// Whether the host says nothing exists at the path (as opposed to, say, a
// permission problem, which the open reports).
bool reports_missing(std::string_view path) {
  std::error_code error;
  const std::filesystem::path native(std::u8string_view(
      reinterpret_cast<const char8_t*>(path.data()), path.size()));
  const std::filesystem::file_status status = std::filesystem::status(native, error);
  if (status.type() == std::filesystem::file_type::not_found) return true;
  if (!error) return false;
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
         error == std::errc::filename_too_long || error == std::errc::invalid_argument;
}

std::uint32_t probe_status_of(std::uint32_t code) {
  switch (code) {
    case kCheckMatch:
    case kCheckDigestDiffers:
      return kProbeReady;
    case kCheckUnknownGame:
      return kProbeOtherGame;
    case kCheckOtherRelease:
      return kProbeUnsupportedRelease;
    default:
      return kProbeUnreadable;
  }
}

}  // namespace

ProbeResult probe_image(std::string_view path) {
  ProbeResult result;
  if (path.empty()) return result;
  if (reports_missing(path)) {
    result.status = kProbeNotFound;
    return result;
  }
  DiscCheck check = check_file(path, reference());
  result.status = probe_status_of(check.code);
  result.game_id = std::move(check.game_id);
  result.title = std::move(check.title);
  result.message = std::move(check.message);
  if (result.status == kProbeReady) {
    std::string problem = check_boot_data(path);
    if (!problem.empty()) {
      result.status = kProbeUnreadable;
      result.message = std::move(problem);
    }
  }
  return result;
}

std::string_view probe_status_name(std::uint32_t status) {
  switch (status) {
    case kProbeNoDisc:
      return "No disc image chosen";
    case kProbeReady:
      return "Disc ready";
    case kProbeUnsupportedRelease:
      return "Not a supported release";
    case kProbeOtherGame:
      return "Not a Tufflet 2 disc";
    case kProbeUnreadable:
      return "Not a readable disc image";
    case kProbeNotFound:
      return "File not found";
    default:
      return {};
  }
}

}  // namespace qstl::disc
