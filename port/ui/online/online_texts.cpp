// The texts and small elements the online windows share: mode, stage and
// handicap labels, the match summary, ping and link texts, team markers
// and the lobby server in its short form.
#include <fmt/format.h>

#include "qstl/net/online_options.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/online_ui.h"

namespace qstl::ui::online_ui {

// Turns online state into the short labels, icons and markup that the online windows show. The
// functions keep no state of their own, and the mode, link and notice lookups fall back to a
// default for values they don't know.
std::string server_url() { return qstl::session::effective_server(); }

std::string server_display(const std::string& url) {
  std::string rest = url;
  if (const size_t scheme = rest.find("://"); scheme != std::string::npos) rest.erase(0, scheme + 3);
  // Finding the end of the host part first keeps an "@" in the path or query from being taken for
  // the user part.
  const size_t cut = rest.find_first_of("/?#");
  // A user part (and its password) never shows: everything up to the last
  // "@" before the path goes.
  const size_t at = rest.rfind('@', cut == std::string::npos ? std::string::npos : cut);
  if (at != std::string::npos && (cut == std::string::npos || at < cut)) {
    rest.erase(0, at + 1);
  }
  // Searched again because the erase above may have shifted the positions.
  const size_t end = rest.find_first_of("/?#");
  if (end != std::string::npos) rest.erase(end);
  return rest;
}

std::string mode_name(std::uint8_t mode) {
  switch (mode) {
    case 1: return "Battle 2 vs 2";
    case 2: return "Challenge";
    default: return "Battle";
  }
}

// Stages count from zero, so stage 0 in mode 2 reads "Course 1".
std::string place_label(std::uint8_t mode, int stage) {
  return fmt::format("{} {}", mode == 2 ? "Course" : "Stage", stage + 1);
}

std::string match_summary(const online::Config& config) {
  return fmt::format("{} {} {}", mode_name(config.mode), "\u00b7", place_label(config.mode, config.stage));
}

std::string handicap_label(int handicap) { return handicap <= 0 ? std::string("Normal") : std::to_string(handicap); }

// A negative time means no measurement and shows as a dash.
std::string ping_text(int milliseconds) {
  return milliseconds < 0 ? std::string("\u2013") : fmt::format("{} ms", milliseconds);
}

std::string link_kind_name(std::uint8_t link) {
  switch (link) {
    case 1: return "Direct";
    case 2: return "Direct (ICE)";
    case 3: return "Relay";
    default: return {};
  }
}

std::string link_kind_icon(std::uint8_t link) {
  if (link == 1 || link == 2) return "\ue157";
  if (link == 3) return "\ue328";
  return {};
}

// Teams other than 0 and 1 get the class "none", which is how watchers are drawn. Returns null if
// the element couldn't be made.
Rml::Element* add_team_marker(Rml::Element* parent, int team) {
  Rml::Element* marker = append_element(parent, "team-marker");
  if (marker == nullptr) return nullptr;
  marker->SetClass(team == 0 ? "red" : team == 1 ? "blue" : "none", true);
  if (team == 1) append_element(marker, "team-fill");
  return marker;
}

std::string span_rml(const std::string& text) { return "<span>" + escape_rml(text) + "</span>"; }

const char* notice_class(std::int32_t kind) {
  switch (kind) {
    case 1: return "success";
    case 2: return "warning";
    case 3: return "error";
    default: return "info";
  }
}

// Copies only these four fields; the rest of the config keeps its defaults.
online::Config config_of(const online::Snapshot& snapshot) {
  online::Config config;
  config.mode = snapshot.mode;
  config.stage = snapshot.stage;
  config.handicap_red = snapshot.handicap_red;
  config.handicap_blue = snapshot.handicap_blue;
  return config;
}

}  // namespace qstl::ui::online_ui
