// The desync report: a text file under "net/reports/" of the data folder,
// named by the session's code and the tick so that every machine of one
// match names its report alike.
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "qstl/data_folder.h"
#include "qstl/harness.h"
#include "qstl/mods/digest.h"
#include "qstl/net/online_session.h"
#include "qstl/session/build_identity.h"
#include "qstl/session/messages.h"

namespace qstl::session {

// Writes a text report about a match whose machines disagree: session, totals, build and content
// hashes, match settings and checksum lines. write_desync_report chooses the folder, with
// data_folder_text as the fallback, and fills the file from top to bottom, printing digests
// through hex_text. It is best effort: a failure to open the file shows up in the path handed
// back.
std::string hex_text(const std::array<std::uint8_t, 32>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (std::uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

std::string data_folder_text() {
  static std::once_flag once;
  static std::string folder;
  // The folder is looked up once, even with several threads calling, and the stored text is copied
  // out afterwards.
  std::call_once(once, [] { folder = qstl::data_folder(); });
  return folder;
}

void Session::write_desync_report(const EndRecord& end, std::string& path) {
  // The file name is appended directly, so a configured report folder must end with a separator.
  const std::string folder = env_.report_folder.empty() ? data_folder_text() + "net/reports/" : env_.report_folder;
  std::error_code ignored;
  // An error here is not acted on, because fopen below fails anyway if the folder is missing.
  std::filesystem::create_directories(folder, ignored);
  path = folder + "desync-" + session_code_text() + "-t" + std::to_string(end.tick) + ".txt";
  // Mode "w" replaces an earlier report of the same session and tick.
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    // With this suffix the path is a message for display and no longer names a file.
    path += " (could not be written)";
    return;
  }
  std::array<std::uint8_t, 32> build{};
  build_identity(build);
  // Without a callback for the live content the digest comes from the mods module.
  const std::array<std::uint8_t, 32> content = env_.live_content ? env_.live_content() : mods::content_digest();
  const MatchConfig& m = match_copy_;
  // Any mode other than 1 or 2 prints as "battle".
  const char* mode = m.mode == 1 ? "2v2" : m.mode == 2 ? "challenge" : "battle";
  // Lines from peers may hold anything: control characters are escaped so
  // that no text starts a line of its own.
  std::fprintf(file, "qstl desync report\n");
  std::fprintf(file, "session %s  tick %u  seat %d  (slot reported: %d)\n", session_code_text().c_str(), end.tick,
               local_seat_, int{end.seat});
  std::fprintf(file, "seed %u\n", m.seed);
  std::fprintf(file, "host total %08x  peer total %08x\n", end.host_total, end.peer_total);
  std::fprintf(file, "build hash %s\n", hex_text(build).c_str());
  std::fprintf(file, "content hash %s\n", hex_text(content).c_str());
  std::fprintf(file, "mods %s\n", m.mods.empty() ? "none" : escape_controls(m.mods).c_str());
  // Variadic arguments are not checked against the format, so the small fields are widened to
  // unsigned explicitly.
  std::fprintf(file,
               "config mode=%s stage=%u seats=%u slotMask=%x members=%u,%u,%u,%u handicap=%u,%u tickOrder=%u "
               "simK=%.2f interval=%u synced=%08x\n",
               mode, unsigned{m.stage}, unsigned{m.seats}, unsigned{m.slotMask}, m.members[0], m.members[1],
               m.members[2], m.members[3], unsigned{m.handicap[0]}, unsigned{m.handicap[1]}, unsigned{m.tickOrder},
               static_cast<double>(m.simK), unsigned{m.interval}, m.synced);
  const std::string recording = harness::record_path();
  std::fprintf(file, "recording %s\n", recording.empty() ? "-" : recording.c_str());
  std::fprintf(file, "host line for tick %u: %s\n", end.tick,
               end.host_line.empty() ? "(not known)" : escape_controls(end.host_line).c_str());
  for (const std::string& line : end.peer_lines) std::fprintf(file, "peer line: %s\n", escape_controls(line).c_str());
  std::fprintf(file, "this machine's last checksum lines:\n");
  for (const std::string& line : harness::last_lines()) std::fprintf(file, "  %s\n", line.c_str());
  std::fclose(file);
}

}  // namespace qstl::session
