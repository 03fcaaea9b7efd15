// File: qstl/session/messages.h
//
// The session control messages that the host and the guests of an online
// match exchange: an 8-byte header (0xB5, version 1, type, a reserved byte,
// the 32-bit match tag) and a body per type, little-endian throughout.
// Encoders append header and body to a byte vector and never fail: they cut
// texts and lists to their limits. Decoders check every length and range
// before they read, never read past the given bytes and give a result
// instead of failing: `malformed` for a message that is short, has bytes
// left over or breaks a hard cap, `invalid` for one whose fields are out of
// range. Also here: the text rules the messages rely on (cutting at a UTF-8
// boundary, cleaning a display name).
//
// Pure functions without state; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/session/records.h"

namespace qstl::session {

inline constexpr std::uint8_t kMessageMagic = 0xB5;
inline constexpr std::uint8_t kMessageVersion = 1;
inline constexpr std::size_t kHeaderSize = 8;

enum class MsgType : std::uint8_t {
  HELLO = 1,         // guest: who it is (reliable)
  WELCOME = 2,       // host: admitted (reliable)
  REFUSE = 3,        // host: refused (reliable)
  ROSTER = 4,        // host: the lobby (reliable)
  REQUEST = 5,       // guest: seat, ready, leaving (reliable)
  START = 6,         // host: the match configuration (reliable)
  BARRIER = 7,       // host: a barrier release (reliable)
  DROP = 8,          // host: a seat dropped (reliable)
  DESYNC = 9,        // host: checksums differ (reliable)
  DESYNC_LINE = 10,  // either: a checksum-log line (reliable)
  END = 11,          // host: the match ends for the receiver (reliable)
  BYE = 12,          // guest: leaving (reliable)
  FRAGMENT = 13,     // either: one piece of a long reliable message
  INPUT = 32,        // guest: its pads and timing (unreliable)
  TICKS = 33,        // host: every seat's pads and timing (unreliable)
};

enum class DecodeResult : std::uint8_t { ok = 0, malformed = 1, invalid = 2 };

// Text limits of the encoders (bytes, characters).
inline constexpr std::size_t kNameBytes = 96;
inline constexpr std::size_t kNameChars = 24;
inline constexpr std::size_t kStatusBytes = 120;
inline constexpr std::size_t kModsBytes = 1023;
inline constexpr std::size_t kReasonTextBytes = 200;  // REFUSE and END texts
inline constexpr std::size_t kDesyncLineBytes = 300;
inline constexpr std::size_t kSettingsBytes = 2048;  // START settings, checked by the decoder only
// List caps.
inline constexpr std::size_t kMaxRosterEntries = 16;
inline constexpr std::size_t kMaxPadsPerMessage = 32;  // INPUT pads, TICKS ticks
inline constexpr std::size_t kMaxDropRecords = 8;
// Fragments: messages longer than kFragmentThreshold travel in pieces of at
// most kFragmentPayload bytes, at most kMaxFragments of them.
inline constexpr std::size_t kFragmentThreshold = 1100;
inline constexpr std::size_t kFragmentPayload = 1000;
inline constexpr std::size_t kMaxFragments = 16;
inline constexpr std::size_t kFragmentHeaderSize = kHeaderSize + 2;

using Digest = std::array<std::uint8_t, 32>;

struct Header {
  std::uint8_t type = 0;
  std::uint8_t extra = 0;
  std::uint32_t tag = 0;
};

struct Hello {
  std::uint16_t protocol = 1;
  std::uint32_t member = 0;
  std::uint64_t secret = 0;
  std::uint8_t spectate = 0;  // 0 or 1
  std::string name;
  Digest build{};
  Digest content{};
  std::string mods;
  friend bool operator==(const Hello&, const Hello&) = default;
};

struct Welcome {
  std::uint32_t member = 0;
  std::uint8_t role = 1;  // 1 player, 2 spectator
  friend bool operator==(const Welcome&, const Welcome&) = default;
};

struct Refuse {
  std::uint8_t code = 1;  // 1 to 5
  std::string text;
  friend bool operator==(const Refuse&, const Refuse&) = default;
};

struct RosterEntry {
  // Flag bits.
  static constexpr std::uint8_t kReady = 0x01;
  static constexpr std::uint8_t kSpectator = 0x02;
  static constexpr std::uint8_t kContentMatches = 0x04;
  static constexpr std::uint8_t kHost = 0x08;
  static constexpr std::uint8_t kVerified = 0x10;

  std::uint32_t member = 0;
  std::uint8_t seat = 255;  // 0 to 3, 255 none
  std::uint8_t flags = 0;
  std::uint16_t latency = 0xFFFF;  // smallest round trip in ms, 0xFFFF unknown
  std::uint8_t delay = 0;          // the host's input delay on its own entry
  std::uint8_t link = 0;  // 0 unknown, 1 direct, 2 ICE, 3 relay, 4 host, 5 in-process
  std::string name;
  std::string status;
  friend bool operator==(const RosterEntry&, const RosterEntry&) = default;
};

struct Roster {
  std::uint32_t revision = 0;
  std::uint8_t started = 0;
  std::uint8_t mode = 0;
  std::uint8_t stage = 0;
  std::uint8_t seats = 2;
  std::array<std::uint8_t, 2> handicap{};
  std::vector<RosterEntry> entries;  // at most 16 travel
  friend bool operator==(const Roster&, const Roster&) = default;
};

struct Request {
  std::uint8_t kind = 1;  // 1 take a seat, 2 set ready, 3 leaving
  std::uint8_t value = 0;
  friend bool operator==(const Request&, const Request&) = default;
};

struct Barrier {
  std::uint32_t tick = 0;
  std::uint16_t seq = 0;  // 0 is invalid
  std::uint64_t time = 0;
  friend bool operator==(const Barrier&, const Barrier&) = default;
};

struct Drop {
  std::uint8_t seat = 0;
  std::uint32_t tick = 0;
  std::uint8_t reason = 1;  // 1 left, 2 timeout, 3 kicked, 4 host
  friend bool operator==(const Drop&, const Drop&) = default;
};

struct Desync {
  std::uint32_t tick = 0;
  std::uint8_t seat = 255;  // 0 to 3, 255 a spectator alone out of step
  std::uint32_t host_value = 0;
  std::uint32_t peer_value = 0;
  friend bool operator==(const Desync&, const Desync&) = default;
};

struct DesyncLine {
  std::uint32_t tick = 0;
  std::string text;
  friend bool operator==(const DesyncLine&, const DesyncLine&) = default;
};

struct EndNotice {
  std::uint8_t code = 0;
  std::string text;
  friend bool operator==(const EndNotice&, const EndNotice&) = default;
};

struct Bye {
  std::uint8_t reason = 0;
  friend bool operator==(const Bye&, const Bye&) = default;
};

struct InputMsg {
  std::uint32_t sent_us = 0;
  std::uint32_t echo_us = 0;
  std::uint32_t hold_us = 0;
  std::uint32_t ack = 0;
  std::uint32_t first = 0;  // tick of pads[0]
  std::uint8_t seat = 255;
  std::uint8_t delay = 0;
  std::uint32_t hold_tick = 0;
  std::uint16_t barrier_seq = 0;
  std::uint32_t check_tick = 0;
  std::uint32_t check_value = 0;
  std::uint16_t down_p99 = 0;  // 100 µs units, 0 without a sample
  std::vector<PadRecord> pads;  // at most 32 travel
  friend bool operator==(const InputMsg&, const InputMsg&) = default;
};

struct DropRecord {
  std::uint32_t tick = 0;
  std::uint8_t kind = 1;
  std::uint8_t seat = 0;
  std::uint16_t seq = 0;
  friend bool operator==(const DropRecord&, const DropRecord&) = default;
};

// One tick of a TICKS message: a pad for every seat of the slot mask (the
// other seats are neither sent nor read and stay zero).
struct TickPads {
  std::array<PadRecord, 4> pads{};
  friend bool operator==(const TickPads&, const TickPads&) = default;
};

struct TicksMsg {
  static constexpr std::uint8_t kHasBarrier = 0x01;

  std::uint32_t sent_us = 0;
  std::uint32_t echo_us = 0;
  std::uint32_t hold_us = 0;
  std::uint32_t host_tick = 0;
  std::uint32_t host_tick_us = 0;
  std::uint32_t first = 0;
  std::uint8_t slotMask = 0;
  std::uint8_t flags = 0;
  std::uint32_t barrier_tick = 0;
  std::uint32_t barrier_us = 0;
  std::uint16_t barrier_seq = 0;
  std::uint8_t waiting = 0;
  std::array<std::uint8_t, 4> up_ms{255, 255, 255, 255};
  std::array<std::uint8_t, 4> down_ms{255, 255, 255, 255};
  std::array<std::uint8_t, 4> late{};
  std::vector<TickPads> ticks;     // at most 32 travel
  std::vector<DropRecord> drops;   // at most 8 travel
  friend bool operator==(const TicksMsg&, const TicksMsg&) = default;
};

// A bounds-checked little-endian cursor over one received message. A read
// past the end sets `bad` and gives 0 (an empty text); once bad, every read
// gives 0 or empty.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // Checks the header and that it names `type`; on `ok` the reader stands
  // after it.
  DecodeResult expect(MsgType type);
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::uint64_t u64();
  float f32();
  std::string short_text();
  std::string long_text();
  Digest digest();
  PadRecord pad();
  // The verdict: malformed when a read failed or bytes remain, else invalid
  // when `in_range` is false, else ok.
  DecodeResult finish(bool in_range) const;

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return bad_ ? 0 : size_ - pos_; }
  bool bad() const { return bad_; }

 private:
  bool take(std::size_t n);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool bad_ = false;
};

void put_header(std::vector<std::uint8_t>& out, MsgType type, std::uint32_t tag);

void encode_hello(std::vector<std::uint8_t>& out, std::uint32_t tag, const Hello& m);
void encode_welcome(std::vector<std::uint8_t>& out, std::uint32_t tag, const Welcome& m);
void encode_refuse(std::vector<std::uint8_t>& out, std::uint32_t tag, const Refuse& m);
void encode_roster(std::vector<std::uint8_t>& out, std::uint32_t tag, const Roster& m);
void encode_request(std::vector<std::uint8_t>& out, std::uint32_t tag, const Request& m);
void encode_start(std::vector<std::uint8_t>& out, std::uint32_t tag, const MatchConfig& m);
void encode_barrier(std::vector<std::uint8_t>& out, std::uint32_t tag, const Barrier& m);
void encode_drop(std::vector<std::uint8_t>& out, std::uint32_t tag, const Drop& m);
void encode_desync(std::vector<std::uint8_t>& out, std::uint32_t tag, const Desync& m);
void encode_desync_line(std::vector<std::uint8_t>& out, std::uint32_t tag, const DesyncLine& m);
void encode_end(std::vector<std::uint8_t>& out, std::uint32_t tag, const EndNotice& m);
void encode_bye(std::vector<std::uint8_t>& out, std::uint32_t tag, const Bye& m);
void encode_input(std::vector<std::uint8_t>& out, std::uint32_t tag, const InputMsg& m);
void encode_ticks(std::vector<std::uint8_t>& out, std::uint32_t tag, const TicksMsg& m);
// One piece of a long reliable message: header (tag 0), index, count, then
// `size` payload bytes.
void encode_fragment(std::vector<std::uint8_t>& out, std::uint8_t index, std::uint8_t count,
                     const std::uint8_t* payload, std::size_t size);

DecodeResult decode_hello(const std::uint8_t* data, std::size_t size, Hello& m);
DecodeResult decode_welcome(const std::uint8_t* data, std::size_t size, Welcome& m);
DecodeResult decode_refuse(const std::uint8_t* data, std::size_t size, Refuse& m);
DecodeResult decode_roster(const std::uint8_t* data, std::size_t size, Roster& m);
DecodeResult decode_request(const std::uint8_t* data, std::size_t size, Request& m);
DecodeResult decode_start(const std::uint8_t* data, std::size_t size, MatchConfig& m);
DecodeResult decode_barrier(const std::uint8_t* data, std::size_t size, Barrier& m);
DecodeResult decode_drop(const std::uint8_t* data, std::size_t size, Drop& m);
DecodeResult decode_desync(const std::uint8_t* data, std::size_t size, Desync& m);
DecodeResult decode_desync_line(const std::uint8_t* data, std::size_t size, DesyncLine& m);
DecodeResult decode_end(const std::uint8_t* data, std::size_t size, EndNotice& m);
DecodeResult decode_bye(const std::uint8_t* data, std::size_t size, Bye& m);
DecodeResult decode_input(const std::uint8_t* data, std::size_t size, InputMsg& m);
DecodeResult decode_ticks(const std::uint8_t* data, std::size_t size, TicksMsg& m);

// The header alone: malformed for a null pointer, fewer than 8 bytes, another
// magic or version; otherwise fills `out` and gives ok for types 1 to 13, 32
// and 33 and invalid for any other type.
DecodeResult check_header(const std::uint8_t* data, std::size_t size, Header& out);

// The whole message through its type's decoder; a FRAGMENT by its size
// (10 to 1,010 bytes), count (2 to 16) and index (below count).
DecodeResult validate_message(const std::uint8_t* data, std::size_t size);

// The longest prefix of `text` that cuts no character (a lead byte and the
// continuation bytes after it) and holds at most `byte_limit` bytes and
// `char_limit` characters. Does not check that the text is valid UTF-8.
std::string utf8_prefix(std::string_view text, std::size_t byte_limit, std::size_t char_limit);

// A display name from a peer as strict UTF-8 without control characters,
// without leading or trailing spaces and at most 24 characters; empty for
// text that is not valid UTF-8 (a sequence cut off at the very end is
// dropped) or holds nothing but spaces and controls.
std::string sanitize_name(std::string_view text);
// The same rules with another character limit (a roster status, say).
std::string sanitize_text(std::string_view text, std::size_t char_limit);

// A text from a peer made safe for one log line: control characters
// (below 32 and 127) and backslashes become "\\xNN", so a "\n" in the
// text cannot start a forged line.
std::string escape_controls(std::string_view text);

}  // namespace qstl::session
