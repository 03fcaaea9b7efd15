// What the program says about a disc image it will not boot.
#include "app/disc_refusal.h"

#include <fmt/format.h>

namespace qstl::app {
namespace {

// The header id of the release this program runs, for the refusal lines.
std::string_view supported_id() {
  const auto& releases = qstl::disc::reference().releases;
  return releases.empty() ? std::string_view() : releases.front().game_id;
}

// "game code ABCD01, "Title"" as far as the header gave them.
std::string identity(const qstl::disc::ProbeResult& probe) {
  std::string text = "game code " + (probe.game_id.empty() ? std::string("none") : probe.game_id);
  if (!probe.title.empty()) text += ", \"" + probe.title + "\"";
  return text;
}

}  // namespace

std::string open_failure(std::string_view path, std::string_view reason) {
  std::string text = fmt::format("qstl: could not open disc image '{}'\n", path);
  if (!reason.empty()) text += fmt::format("qstl: {}\n", reason);
  return text;
}

std::string boot_refusal(std::string_view path, const qstl::disc::ProbeResult& probe) {
  using namespace qstl::disc;
  switch (probe.status) {
    case kProbeReady:
      return {};
    case kProbeNoDisc:
      return open_failure(path, "no disc image given");
    case kProbeNotFound:
      return open_failure(path, "no such file");
    case kProbeOtherGame:
      return fmt::format("qstl: refusing disc image '{}': not a Tufflet 2 disc ({})\n", path,
                         identity(probe));
    case kProbeUnsupportedRelease:
      return fmt::format(
          "qstl: refusing disc image '{}': another release of Tufflet 2 ({}); this program runs "
          "{}\n",
          path, identity(probe), supported_id());
    case kProbeUnreadable:
    default:
      return open_failure(path, probe.message.empty()
                                    ? std::string("not a readable disc image")
                                    : "not a readable disc image: " + probe.message);
  }
}

}  // namespace qstl::app
