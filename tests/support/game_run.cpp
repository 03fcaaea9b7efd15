#include "support/game_run.h"

#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/fnv1a.h"
#include "support/game_boot_files.h"
#include "support/replay_log_builder.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

namespace test_support {

std::vector<std::string> world_lines(const std::string& out) { return trace_lines(out, "world tick "); }

std::vector<std::string> trace_lines(const std::string& out, std::string_view prefix) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

std::string folded_lines(const std::vector<std::string>& lines) {
  std::uint64_t hash = kFnv1a64Basis;
  for (const std::string& line : lines) {
    hash = fnv1a64(hash, line.data(), line.size());
    hash = fnv1a64(hash, "\n", 1);
  }
  char text[48];
  std::snprintf(text, sizeof text, "%016" PRIx64 " x%zu", hash, lines.size());
  return text;
}

std::string folded_world(const std::vector<std::string>& trace) {
  std::vector<std::string> world;
  for (const std::string& line : trace) {
    if (line.rfind("world tick ", 0) == 0) world.push_back(line);
  }
  return folded_lines(world);
}

std::string text_tail(const std::string& text) { return text.substr(text.size() > 3000 ? text.size() - 3000 : 0); }

bool is_problem_line(std::string_view line) {
  // The runtime's "[warning] ..." form, the support library's "[WARNING |
  // module] ..." form and any library's or the port's own "warning:" /
  // "error:" word ("qstl: net: warning: ...").
  static const std::regex kLogged(R"(\[(warning|error|fatal)\]|\[(WARNING|ERROR|FATAL) \||(^|\s)(error|warning):)",
                                  std::regex::icase);
  // A console panic, a failed assertion, a card access without a file, a
  // sound scene deleted while its music still played (a fade that never
  // ended; the game reports it on standard output).
  static const std::regex kFatal(
      R"(PANIC|^OSPanic: |: assertion failed: |^Attempted to access null file|)"
      R"(^sound scene: sequences still playing after )");
  // The port's lines that are complaints by their form: a mod's issue
  // ("qstl: mods: warning <mod>: ..."), a settings file or host value that
  // was refused, a fatal end ("...; exiting 2"), an online match left on a
  // fault ("...; leaving"), a start-menu scene given up ("..., using the
  // nominal times"), and the areas that only speak on a failure (libnice's
  // warnings, the release check, the disc verification).
  static const std::regex kPortForm(
      R"(^qstl: [a-z ]+: (warning|error) |^qstl: (net: )?settings: |; exiting [1-9][0-9]*$|; leaving$|)"
      R"(, using the nominal times$|^qstl: net: juice: |^qstl: update check: |^qstl: disc verification of )");
  // Any other line of the port ("qstl: ...", "qstl audio: ...") that says
  // what went wrong: something failed, was refused or ignored, cannot be
  // done, is bad, missing or unknown, ran out of memory, did not match,
  // threw, hung.
  static const std::regex kPortWords(
      R"(\b(fail|failed|refused|refusing|cannot|could not|can't|did not|no memory|out of memory|mismatch|desync|)"
      R"(exception|threw|ignoring|ignored|bad|missing|no such|unknown|deadlock|hung|crash|needs|expected|)"
      R"(too short|larger than|but holds|exclude each other|errors above|non-game thread|usable disc)\b|\berror\b(?!=))",
      std::regex::icase);
  // The notices that share those words: the settings window's own line
  // after a relaunch, an online lobby that could not be reached.
  static const std::regex kNotice(R"(^qstl: settings: restored tab=|^qstl: net: lobby failed error=)");
  const std::string text(line);
  if (std::regex_search(text, kLogged) || std::regex_search(text, kFatal)) return true;
  const bool port = text.rfind("qstl", 0) == 0;
  const bool complaint =
      std::regex_search(text, kPortForm) || (port && std::regex_search(text, kPortWords));
  return complaint && !std::regex_search(text, kNotice);
}

std::vector<std::string> problem_lines(const std::string& err) {
  std::vector<std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    if (is_problem_line(line)) lines.push_back(line);
  }
  return lines;
}

DiscImageBuilder game_disc_builder() {
  DiscImageBuilder builder;
  builder.game_code("ZTKE99").title("Tufflet 2");
  builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
  return builder;
}

DiscImageBuilder boot_disc_builder(const std::vector<std::string>& skip) {
  DiscImageBuilder builder = game_disc_builder();
  add_game_boot_files(builder, skip);
  return builder;
}

DiscImageBuilder enemy_family_disc_builder(std::string_view cave_info, std::vector<std::string> skip) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  skip.push_back(caveInfoPath);
  skip.push_back("/enemy/enemyResList.txt");
  DiscImageBuilder builder = boot_disc_builder(skip);
  for (auto& [path, bytes] : enemy_family_files()) builder.add_file(path, std::move(bytes));
  builder.add_file(caveInfoPath, std::vector<uint8_t>(cave_info.begin(), cave_info.end()));
  return builder;
}

DiscImageBuilder enemy_family_disc_builder(std::string_view cave_info,
                                           std::vector<std::pair<std::string, std::vector<uint8_t>>> files) {
  const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
  DiscImageBuilder builder = boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
  for (auto& [path, bytes] : files) builder.add_file(path, std::move(bytes));
  builder.add_file(caveInfoPath, std::vector<uint8_t>(cave_info.begin(), cave_info.end()));
  return builder;
}

void keep_run_artifacts(const std::string& disc, const std::vector<std::uint8_t>& script, const std::string& pads,
                        const char* discArtifact, const char* padsArtifact) {
  write_file(pads, script);
  std::filesystem::copy_file(disc, artifact_path(discArtifact), std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(pads, artifact_path(padsArtifact), std::filesystem::copy_options::overwrite_existing);
}

ProcessResult run_game(const std::string& exe, const std::string& disc, std::vector<std::string> args,
                       const std::filesystem::path& data_home) {
  args.insert(args.begin(), disc);
  args.insert(args.begin(), exe);
  std::map<std::string, std::string> env;
  env["SDL_AUDIO_DRIVER"] = "dummy";
  env["SDL_VIDEO_DRIVER"] = "dummy";
  env["XDG_DATA_HOME"] = data_home.string();
  return run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
}

void write_press_log(const std::string& path, const std::vector<std::pair<unsigned, std::uint16_t>>& presses,
                     unsigned ticks) {
  ReplayLogBuilder builder;
  builder.seed = 7;
  builder.flags = 1;
  builder.add_presses(presses, ticks);
  write_file(path, builder.build());
}

ReplayLogBuilder challenge_script_builder() {
  ReplayLogBuilder b;
  b.version = 5;
  b.seed = 7;
  b.flags = 1;
  b.start_mode = 2;
  b.stage = 0;
  b.captains = 2;
  return b;
}

std::vector<std::uint8_t> floor_walk_script(std::uint32_t seed, unsigned ticks) {
  return floor_walk_log(seed, ticks).build();
}

ReplayLogBuilder floor_walk_log(std::uint32_t seed, unsigned ticks, unsigned walk_from) {
  ReplayLogBuilder b;
  b.seed = seed;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  constexpr int kStick[4][2] = {{0, -100}, {100, 0}, {0, 100}, {-100, 0}};
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    if (t == 32 || t == 33) record[1] = 0x04;  // X
    if (t >= walk_from) {
      const int leg = static_cast<int>((t - walk_from) / 300) % 4;
      record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(kStick[leg][0]));
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(kStick[leg][1]));
    }
    b.add_record(record);
  }
  return b;
}

std::vector<std::uint8_t> versus_dismiss_script(std::uint32_t seed, unsigned ticks, unsigned dismissAt,
                                                std::uint16_t (*buttons)(unsigned)) {
  ReplayLogBuilder b;
  b.seed = seed;
  b.flags = 1;
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < ticks; ++t) {
    std::uint16_t held = buttons != nullptr ? buttons(t) : 0;
    if (t >= dismissAt && t < dismissAt + 3) held |= 0x0400;
    std::array<std::uint8_t, 48> record{};
    for (int port = 0; port < 2; ++port) {
      record[12 * port] = static_cast<std::uint8_t>(held);
      record[12 * port + 1] = static_cast<std::uint8_t>(held >> 8);
    }
    b.add_record(record);
  }
  return b.build();
}

}  // namespace test_support
