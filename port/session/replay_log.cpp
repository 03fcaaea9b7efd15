// Replay logs: the header writer, the reader with its ordered checks, the
// warnings where the header wins over an option, the content check against
// this run's mods, the build hash and the online session log's name.
#include "qstl/session/replay_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "qstl/data_folder.h"
#include "qstl/fatal.h"
#include "qstl/harness.h"
#include "qstl/mods/digest.h"
#include "session/run_state.h"

namespace qstl::harness {
namespace {

// Reads, checks and writes the replay log format, in which a little-endian header is followed by
// fixed-size records, one per tick. load_replay reads a file whole, has parse_replay check it and
// stores header and records in the shared run state, which warn_replay_overrides and set_content
// compare with this run. write_replay_header produces the same layout from the run's state, so its
// offsets and limits must change together with the reader's. InputLog reads the same files on its
// own, with fewer header checks and without touching the run state.
constexpr std::uint8_t kMagic[4] = {'Q', 'S', 'N', 'L'};
constexpr std::size_t kReadBlock = 16'384;
// The longest list whose closing NUL still fits the largest header: replay_header_size gives 1152
// for it, the most that parse_replay accepts.
constexpr std::size_t kMaxModsText = 1023;

std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t get64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(get32(p)) | static_cast<std::uint64_t>(get32(p + 4)) << 32;
}
void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put64(std::uint8_t* p, std::uint64_t v) {
  put32(p, static_cast<std::uint32_t>(v));
  put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

bool digest_is_zero(const std::array<std::uint8_t, 32>& digest) {
  return std::all_of(digest.begin(), digest.end(), [](std::uint8_t b) { return b == 0; });
}

ReplayParse refuse(const char* message) {
  ReplayParse r;
  r.error = message;
  return r;
}

}  // namespace

// The text area is the length rounded down to a multiple of 16 plus 16 more, so at least one zero
// byte follows the text: 15 characters give 144 in all, 16 give 160, and 1,023 or more give 1152.
std::size_t replay_header_size(std::size_t mods_text_length) {
  const std::size_t n = std::min(mods_text_length, kMaxModsText);
  return 128 + (n & ~static_cast<std::size_t>(15)) + 16;
}

// Checks the header in a fixed order and returns the first refusal as text; it neither logs nor
// exits, which is left to load_replay. The records themselves are not looked at, only how many
// whole ones the data holds.
ReplayParse parse_replay(const std::uint8_t* data, std::size_t size) {
  ReplayParse r;
  ReplayHeader& h = r.header;
  // This comes first because the fields below are read at fixed offsets up to byte 43, also for
  // version 2, which gets no larger minimum of its own.
  if (size < kReplayMinHeader) return refuse("replay log too short");
  if (std::memcmp(data, kMagic, 4) != 0) return refuse("replay log has a bad magic (want QSNL)");
  if (size > kReplayMaxBytes) return refuse("replay log is larger than 1 GiB");
  h.version = get16(data + 4);
  if (h.version == 1) {
    return refuse(
        "replay log is version 1 (M5.1a): its ticks include loading passes; make a new one "
        "with netlog.py synth");
  }
  if (h.version < 2 || h.version > 5) return refuse("replay log has an unsupported version");
  h.header_size = get16(data + 6);
  if (h.header_size < kReplayMinHeader || h.header_size > size) {
    return refuse("replay log has a bad header size");
  }
  if (h.version >= 3) {
    if (h.header_size < 144 || h.header_size > 1152) {
      return refuse("replay log has a bad header size (versions 3 to 5: 144 to 1152)");
    }
    const auto* text = data + 128;
    // The search stops at the header's end, so a list without a NUL is refused instead of running
    // on into the records.
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(text, 0, h.header_size - 128u));
    if (nul == nullptr) return refuse("replay log has a bad header (mod list without a NUL)");
    std::memcpy(h.mods_digest.data(), data + 64, 32);
    std::memcpy(h.content_digest.data(), data + 96, 32);
    h.mods_text.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(nul - text));
  }
  const std::uint8_t seats = data[24];
  const std::uint8_t record_size = data[25];
  h.start_mode = data[26];
  h.stage = data[27];
  const std::uint8_t captains = data[33];
  if (h.version >= 4) {
    if (captains != 0 && captains != 2 && captains != 4) {
      return refuse("replay log has a bad header (version 4: captains byte not 2 or 4)");
    }
    h.captains = captains == 4 ? 4 : 2;
  }
  if (h.version == 5) {
    if (data[34] > 10 || data[35] > 10)
      return refuse("replay log has a bad header (version 5: handicap above 10)");
    if (h.start_mode == 2 && h.stage >= 30) {
      return refuse("replay log has a bad header (version 5: Challenge course above 29)");
    }
    h.handicap[0] = data[34];
    h.handicap[1] = data[35];
  }
  if (h.start_mode > 2 || (h.start_mode == 2 && h.version != 5)) {
    return refuse("replay log has a bad header (start mode)");
  }
  if (seats != 4 || record_size != kReplayRecordSize)
    return refuse("replay log has an unsupported record layout");
  h.tick_order = data[32];
  if (h.tick_order > 1) return refuse("replay log has a bad header (tick order byte)");
  const std::uint32_t k_bits = get32(data + 36);
  std::memcpy(&h.sim_k, &k_bits, 4);
  // All-zero bits pass without the range test. The test is negated as a whole so that a NaN, for
  // which both comparisons are false, is refused too.
  if (k_bits != 0 && !(h.sim_k >= 1.0f && h.sim_k <= 3.6f)) {
    return refuse("replay log has a bad header (sim k not 1.0 to 3.6)");
  }
  h.seed = get32(data + 8);
  h.build_hash = get64(data + 16);
  h.flags = get32(data + 28);
  h.synced_hash = get32(data + 40);
  // The division drops a partial last record: 1,000 bytes with a 144-byte header leave 856, which
  // is 17 records of 48 and 40 bytes unused.
  r.held = static_cast<std::uint32_t>((size - h.header_size) / kReplayRecordSize);
  const std::uint32_t count = get32(data + 12);
  // write_replay_header stores 0xFFFFFFFF as the count, so such a log is measured by its size. Any
  // other count is cut to what is held, and a larger one is kept in claimed_beyond for load_replay
  // to report.
  const std::uint32_t claimed = count == 0xFFFFFFFFu ? r.held : count;
  if (claimed > r.held) r.claimed_beyond = claimed;
  h.tick_count = std::min(claimed, r.held);
  return r;
}

// Loads the log into run_state().replay or ends the run. The code after each fail_with call relies
// on it not returning, since it would otherwise go on with a null or closed file.
void load_replay(const std::string& path) {
  std::FILE* file = open_input_file(path, "rb");
  if (file == nullptr) qstl::net::fail_with("cannot open replay log", path);
  std::vector<std::uint8_t> data(kReplayMinHeader);
  const std::size_t first = std::fread(data.data(), 1, kReplayMinHeader, file);
  if (first < kReplayMinHeader) {
    std::fclose(file);
    qstl::net::fail_with("replay log too short", path);
  }
  if (std::memcmp(data.data(), kMagic, 4) != 0) {
    std::fclose(file);
    qstl::net::fail_with("replay log has a bad magic (want QSNL)", path);
  }
  // The file's size is known before the rest is read: a log past the limit
  // is refused without reading it, and the rest is read into room made once.
  struct stat info {};
  // When fstat fails the size stays unknown, nothing is reserved, and the limit is kept by the
  // check in the loop alone. That check also covers a file that grows while it is read.
  const bool sized = fstat(fileno(file), &info) == 0;
  if (sized && static_cast<std::uint64_t>(info.st_size) > kReplayMaxBytes) {
    std::fclose(file);
    qstl::net::fail_with("replay log is larger than 1 GiB", path);
  }
  if (sized) data.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t block[kReadBlock];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, file);
    if (got == 0) break;
    if (data.size() + got > kReplayMaxBytes) {
      std::fclose(file);
      qstl::net::fail_with("replay log is larger than 1 GiB", path);
    }
    data.insert(data.end(), block, block + got);
  }
  // fread gives 0 both at the end and on an error, so the loop cannot tell them apart; the stream
  // must be asked before it is closed.
  const bool read_error = std::ferror(file) != 0;
  std::fclose(file);
  if (read_error) qstl::net::fail_with("cannot open replay log", path);

  ReplayParse parsed = parse_replay(data.data(), data.size());
  if (!parsed.error.empty()) qstl::net::fail_with(parsed.error, path);
  if (parsed.claimed_beyond != 0) {
    net_log("replay log claims %u ticks but holds %u; using %u", parsed.claimed_beyond, parsed.held,
            parsed.held);
  }
  ReplayState& replay = run_state().replay;
  replay.h = parsed.header;
  const std::size_t begin = replay.h.header_size;
  // tick_count was cut to the whole records held, so this range ends within data.
  replay.records.assign(data.begin() + static_cast<std::ptrdiff_t>(begin),
                        data.begin() + static_cast<std::ptrdiff_t>(begin + std::size_t{replay.h.tick_count} *
                                                                               kReplayRecordSize));
  replay.loaded = true;
  const std::uint64_t ours = build_hash();
  if (replay.h.build_hash != 0 && replay.h.build_hash != ours) {
    net_log("warning: replay log was made by another build (%016llx, this is %016llx)",
            static_cast<unsigned long long>(replay.h.build_hash), static_cast<unsigned long long>(ours));
  }
}

void warn_replay_overrides() {
  const RunState& s = run_state();
  if (!s.replay.loaded) return;
  const ReplayHeader& h = s.replay.h;
  const Config& c = s.config;
  if (c.vs_stage >= 0 && h.start_mode == 1 && c.vs_stage != h.stage) {
    net_log("warning: --vs-stage %d differs from the replay header's stage %u; using the header", c.vs_stage,
            h.stage);
  }
  if (c.ch_stage >= 0 && h.start_mode == 2 && c.ch_stage != h.stage) {
    net_log("warning: --ch-stage %d differs from the replay header's course %u; using the header", c.ch_stage,
            h.stage);
  }
  if (h.version == 5 && (h.handicap[0] != 0 || h.handicap[1] != 0) &&
      std::getenv("QSTL_VS_HANDICAP") != nullptr) {
    net_log("warning: QSTL_VS_HANDICAP differs from the replay header's handicaps; using the header");
  }
  if (c.vs_players > 0 && h.start_mode == 1 && c.vs_players != h.captains) {
    net_log("warning: --vs-players %d differs from the replay header's %d captains; using the header",
            c.vs_players, h.captains);
  }
}

bool write_replay_header(std::FILE* file) {
  const RunState& s = run_state();
  const int count = captains();
  const int course = ch_stage();
  const int h0 = handicap(0);
  const int h1 = handicap(1);
  const int stage = vs_stage();
  // The lowest version that can hold the session is chosen: plain two-captain play gives 3, four
  // captains give 4, and a handicap or a challenge course gives 5, whatever the number of
  // captains.
  const std::uint16_t version = (h0 != 0 || h1 != 0 || course >= 0) ? 5 : count >= 3 ? 4 : 3;
  const std::size_t text_length = std::min(s.mods_text.size(), kMaxModsText);
  const std::size_t size = replay_header_size(text_length);
  // The zero fill supplies the NUL after the mod list and the bytes not set below, such as the
  // captains byte in version 3.
  std::vector<std::uint8_t> header(size, 0);
  std::memcpy(header.data(), kMagic, 4);
  put16(&header[4], version);
  put16(&header[6], static_cast<std::uint32_t>(size));
  put32(&header[8], s.session_seed);
  put32(&header[12], 0xFFFFFFFFu);
  put64(&header[16], build_hash());
  header[24] = 4;
  header[25] = kReplayRecordSize;
  header[26] = stage >= 0 ? 1 : course >= 0 ? 2 : 0;
  header[27] = static_cast<std::uint8_t>(stage >= 0 ? stage : course >= 0 ? course : 255);
  // Bit 0, which set_content reads as synthetic, is never set here, so a log written by this
  // function has its content checked on replay.
  put32(&header[28], qstl::session::match_started() ? 2u : 0u);
  header[32] = static_cast<std::uint8_t>(tick_order());
  if (version >= 4) header[33] = static_cast<std::uint8_t>(count);
  if (version == 5) {
    header[34] = static_cast<std::uint8_t>(h0);
    header[35] = static_cast<std::uint8_t>(h1);
  }
  const float k = sim_k(3.6f);
  std::uint32_t k_bits = 0;
  std::memcpy(&k_bits, &k, 4);
  put32(&header[36], k_bits);
  put32(&header[40], s.synced_hash);
  std::memcpy(&header[64], s.mods_digest.data(), 32);
  const auto content = qstl::mods::content_digest();
  std::memcpy(&header[96], content.data(), 32);
  std::memcpy(&header[128], s.mods_text.data(), text_length);
  return std::fwrite(header.data(), 1, size, file) == size;
}

void set_content(const std::array<std::uint8_t, 32>* mods_digest, const std::string* mods_text) {
  RunState& s = run_state();
  s.mods_digest = mods_digest != nullptr ? *mods_digest : std::array<std::uint8_t, 32>{};
  s.mods_text = mods_text != nullptr ? *mods_text : std::string();
  s.mods_off = digest_is_zero(s.mods_digest);
  ensure_config();
  if (!s.harness_active) return;
  const std::string ours_hex = hex_digest(s.mods_digest);
  const std::string ours_text = printable(s.mods_text);
  const ReplayState& replay = s.replay;
  const bool synthetic = replay.loaded && (replay.h.flags & 1u) != 0;
  // Version 2 headers carry no digest, and synthetic logs are exempt. The check comes before the
  // mods_off return, so a run without mods is also stopped, with status 2, when the replay has
  // some.
  if (replay.loaded && !synthetic && replay.h.version >= 3 && replay.h.mods_digest != s.mods_digest) {
    net_log(
        "the replay was recorded with other content: replay has %s (mods %.8s), this run has %s "
        "(mods %.8s); turn on the same mods in the same order",
        printable(replay.h.mods_text).c_str(), hex_digest(replay.h.mods_digest).c_str(), ours_text.c_str(),
        ours_hex.c_str());
    exit_now(2);
  }
  if (s.mods_off) return;
  if (s.harness_on) {
    const std::size_t mods =
        s.mods_text.empty()
            ? 0
            : 1 + static_cast<std::size_t>(std::count(s.mods_text.begin(), s.mods_text.end(), ','));
    net_log("content: %zu mods %.8s (%s)", mods, ours_hex.c_str(), ours_text.c_str());
  }
  if (synthetic) net_log("synthetic replay: content not checked (this run: %s)", ours_text.c_str());
}

// 64-bit FNV-1a over the file's bytes. 0 stands for a file that cannot be opened or read; an empty
// file gives the start value instead.
std::uint64_t fnv1a64_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::uint64_t hash = 0xcbf29ce484222325ull;
  static thread_local std::uint8_t block[65'536];
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, file);
    for (std::size_t i = 0; i < got; ++i) {
      hash ^= block[i];
      hash *= 0x100000001b3ull;
    }
    if (got < sizeof block) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? 0 : hash;
}

// Hashes the running program's own file once and keeps the result; call_once makes other threads
// wait for it. 0 remains when the path or the file cannot be read.
std::uint64_t build_hash() {
  static std::once_flag once;
  static std::uint64_t hash = 0;
  std::call_once(once, [] {
    char path[1041];
    // readlink adds no NUL and cuts a long path silently, so a length above 1,039 is given up; up
    // to there the NUL fits in the buffer.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    if (n <= 0 || n > 1039) return;
    path[n] = '\0';
    hash = fnv1a64_file(path);
  });
  return hash;
}

// The last 15 characters are the time stamp that online_record_path appends: 8 digits, a dash and
// 6 digits. A shorter stem is used whole.
std::string session_log_key(const std::string& stem) {
  return stem.size() > 15 ? stem.substr(stem.size() - 15) : stem;
}

std::string online_record_path() {
  const RunState& s = run_state();
  if (!s.config.record_path.empty()) return s.config.record_path;
  const std::string data = qstl::data_folder();
  if (data.empty()) return {};
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(data) / "net" / "sessions";
  std::error_code error;
  fs::create_directories(folder, error);
  std::vector<fs::path> logs;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".qsnl") logs.push_back(it->path());
  }
  // Sorted by stamp and not by name, since the code in front would otherwise decide the order.
  // Equal stamps fall back to the full path, which keeps the order fixed.
  std::sort(logs.begin(), logs.end(), [](const fs::path& a, const fs::path& b) {
    const std::string ka = session_log_key(a.stem().string());
    const std::string kb = session_log_key(b.stem().string());
    return ka != kb ? ka < kb : a.string() < b.string();
  });
  // The oldest go first until 4 are left, so the new log makes 5: with 7 found, 3 are removed. A
  // failed removal is not retried, as first moves on regardless.
  std::size_t first = 0;
  while (logs.size() - first > 4) fs::remove(logs[first++], error);
  // The code comes from the lobby; only its own symbols reach the file name.
  std::string code = qstl::session::code_text();
  for (char& c : code) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (!keep) c = '_';
  }
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return (folder / (code + "-" + stamp + ".qsnl")).string();
}

}  // namespace qstl::harness

namespace qstl::session {

// Earlier records are dropped first, so after a failure the log is empty. error may be null.
bool InputLog::load(const std::string& path, std::string* error) {
  records_.clear();
  std::FILE* file = qstl::harness::open_input_file(path, "rb");
  if (file == nullptr) {
    if (error != nullptr) *error = "cannot open " + path;
    return false;
  }
  // Judged by its size before it is read: a log past the limit is refused.
  struct stat info {};
  const bool sized = fstat(fileno(file), &info) == 0;
  if (sized && static_cast<std::uint64_t>(info.st_size) > qstl::harness::kReplayMaxBytes) {
    std::fclose(file);
    if (error != nullptr) *error = path + " is larger than 1 GiB";
    return false;
  }
  std::vector<std::uint8_t> data;
  if (sized) data.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t block[16'384];
  while (data.size() <= qstl::harness::kReplayMaxBytes) {
    const std::size_t got = std::fread(block, 1, sizeof block, file);
    if (got == 0) break;
    data.insert(data.end(), block, block + got);
  }
  std::fclose(file);
  if (data.size() >= 64 && std::memcmp(data.data(), "QSNL", 4) == 0) {
    const std::uint16_t version = static_cast<std::uint16_t>(data[4] | data[5] << 8);
    const std::size_t header = static_cast<std::size_t>(data[6] | data[7] << 8);
    if (version >= 2 && version <= 5 && header >= 64 && header <= data.size() && data[24] == 4 &&
        data[25] == 48) {
      const std::uint32_t claimed =
          static_cast<std::uint32_t>(data[12]) | static_cast<std::uint32_t>(data[13]) << 8 |
          static_cast<std::uint32_t>(data[14]) << 16 | static_cast<std::uint32_t>(data[15]) << 24;
      const std::size_t held = (data.size() - header) / 48;
      // An open count of 0xFFFFFFFF needs no case of its own: the smaller value is then the number
      // held.
      const std::size_t count = std::min<std::size_t>(claimed, held);
      records_.assign(data.begin() + static_cast<std::ptrdiff_t>(header),
                      data.begin() + static_cast<std::ptrdiff_t>(header + count * 48));
      return true;
    }
    if (error != nullptr) *error = path + " has an unsupported header";
    return false;
  }
  if (error != nullptr) *error = path + " is not an .qsnl input log";
  return false;
}

// Ticks count from 1 and a record holds four seats of 12 bytes: tick 3, seat 2 starts at 2 * 48 +
// 2 * 12 = 120. Of the 12 bytes the first 8 are copied. A seat or tick out of range gives a
// default PadRecord.
PadRecord InputLog::pad(int seat, std::uint32_t tick) const {
  PadRecord out;
  if (seat < 0 || seat > 3 || tick < 1 || tick > count()) return out;
  std::memcpy(&out, &records_[(tick - 1) * 48u + static_cast<std::size_t>(seat) * 12u], 8);
  return out;
}

}  // namespace qstl::session
