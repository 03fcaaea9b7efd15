// File: qstl/session/replay_log.h
//
// Replay logs (".qsnl", magic "QSNL"): a little-endian header of 144 to
// 1,152 bytes (64 for version 2) holding the seed, the match set-up and
// this run's content, then one 48-byte tick record per tick. Versions 2 to
// 5 are read, 3 to 5 written. The harness writes one per recorded session
// and reads one at start-up to replay it; `qstl::session::InputLog` reads
// one as a scripted input source for the online session and its bots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qstl/session/game_thread.h"

namespace qstl::harness {

inline constexpr std::size_t kReplayRecordSize = 48;
inline constexpr std::size_t kReplayMinHeader = 64;
inline constexpr std::uint64_t kReplayMaxBytes = 1ull << 30;

// A replay log's header values and records as the reader accepted them.
struct ReplayHeader {
  std::uint16_t version = 0;
  std::uint16_t header_size = 0;
  std::uint32_t seed = 0;
  std::uint32_t tick_count = 0;  // records in use
  std::uint64_t build_hash = 0;
  std::uint8_t start_mode = 0;
  std::uint8_t stage = 255;
  std::uint32_t flags = 0;
  std::uint8_t tick_order = 1;
  float sim_k = 0.0f;
  std::uint32_t synced_hash = 0;
  std::array<std::uint8_t, 32> mods_digest{};
  std::array<std::uint8_t, 32> content_digest{};
  std::string mods_text;
  int captains = 2;
  int handicap[2] = {0, 0};
};

// The outcome of reading a whole replay log from memory: an empty error
// means accepted; `claims` holds the count a header claimed beyond the
// records held (0 when none), for the reader's warning.
struct ReplayParse {
  std::string error;
  ReplayHeader header;
  std::uint32_t claimed_beyond = 0;
  std::uint32_t held = 0;
};

// Checks a replay log's bytes in the reader's order and takes its header;
// never reads outside `data`.
ReplayParse parse_replay(const std::uint8_t* data, std::size_t size);

// The header size written for a mods text: 128 plus the text cut to 1,023
// bytes with its low four bits cleared, plus 16.
std::size_t replay_header_size(std::size_t mods_text_length);

// The FNV-1a 64-bit hash of a file read in 64 KiB blocks; 0 when it cannot
// be read.
std::uint64_t fnv1a64_file(const std::string& path);

// The online session log's file key: the last 15 characters of the stem.
std::string session_log_key(const std::string& stem);

}  // namespace qstl::harness

namespace qstl::session {

// The records of one replay log in memory, as a scripted input source.
class InputLog {
 public:
  // False with an error text when the file cannot be read or is not a
  // usable replay log; reading stops after 1 GiB.
  bool load(const std::string& path, std::string* error);
  // The 8-byte online input of a seat (0 to 3) at a 1-based tick; zeros
  // outside the log.
  PadRecord pad(int seat, std::uint32_t tick) const;
  std::uint32_t count() const { return static_cast<std::uint32_t>(records_.size() / 48); }

 private:
  std::vector<std::uint8_t> records_;
};

}  // namespace qstl::session
