// File: qstl/net/lobby_protocol.h
//
// The lobby server's protocol: one JSON object per WebSocket text message,
// its key "t" naming the type. This header holds the values the protocol
// carries (join codes, member ids and secrets, ICE servers, relay grants),
// the records received messages decode into, the writers of the client's
// messages and the decoder of the server's, with every check a received
// message must pass. A message either passes all its checks and yields one
// result, or yields a protocol error with its text; nothing is read past
// the message. Pure functions, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/net/transport.h"

namespace qstl::net {

struct LobbyMember {
  std::uint32_t member = 0;
  std::string name;
  bool spectator = false;
  std::uint64_t secret = 0;  // 0 where the message carries none
};

// The lobby's relay: "a.b.c.d:port" (empty when none is offered) and the
// 16-byte token that registers there.
struct RelayGrant {
  std::string addr;
  std::array<std::uint8_t, 16> token{};
};

struct LobbyEvent {
  enum class Type : std::uint8_t {
    created = 0,
    joined = 1,
    failed = 2,
    member_joined = 3,
    member_left = 4,
    signal = 5,
    closed = 6,
  };
  Type type = Type::created;
  std::string code;     // written form, "ABCD-EFGH"
  std::string session;  // session id
  LobbyMember self;
  LobbyMember member;
  std::vector<LobbyMember> members;  // ascending by id
  std::vector<IceServer> ice;
  RelayGrant relay;
  std::uint32_t from = 0;
  std::string kind;
  std::string data;
  std::string error;   // failure code, or "protocol" on a closed event
  std::string reason;  // failure text, close reason or leave reason
};

// The 32 join-code symbols: digits and A-Z without I, L, O and U. User input
// is upper-cased, spaces and dashes are skipped, I and L read as 1 and O as
// 0; exactly eight symbols must remain and the input may be at most 64
// bytes. `out` gets the eight symbols without a dash; empty on failure.
bool normalize_join_code(std::string_view text, std::string& out);
// Eight symbols with a dash after the fourth; other texts unchanged.
std::string join_code_text(std::string_view code);
// Exactly the written form of a valid code: 9 bytes, upper case, the dash.
bool is_canonical_join_code(std::string_view text);

// The longest prefix of at most `max_bytes` bytes that does not end inside
// a UTF-8 sequence (the cut moves back over continuation bytes).
std::string truncate_utf8(std::string_view text, std::size_t max_bytes);

// The server's error code reduced to "full", "version", "not_found",
// "bad_request", "bad_password", "rate_limited" or "protocol" ("forbidden"
// reads as "bad_request").
std::string canonical_error_code(std::string_view code);
// The client's text for a failure code; "The server sent something
// unexpected." for a code outside the table.
const char* default_failure_text(std::string_view code);

// Value rules of received fields.
bool is_session_id(std::string_view text);
bool is_member_name(std::string_view text);
bool is_signal_kind(std::string_view kind);
// "a.b.c.d:port" with each group below 256 and a port from 1 to 65535.
bool is_ipv4_endpoint(std::string_view text);

inline constexpr std::size_t kMaxSignalData = 4096;
inline constexpr std::size_t kMaxClientMessage = 16384;
inline constexpr std::string_view kPingMessage = R"({"t":"ping"})";

// The client's messages, compact with keys in ascending byte order, invalid
// UTF-8 replaced by U+FFFD. Names are cut to 96 bytes and passwords to 64.
std::string encode_create(const std::string& name, const std::string& password, int max_members);
std::string encode_join(const std::string& code, const std::string& name, const std::string& password,
                        bool spectator);
std::string encode_signal(std::uint32_t to, const std::string& kind, const std::string& data);
std::string encode_kick(std::uint32_t member, bool ban);
std::string encode_leave();

// Where the client stands when a message arrives.
enum class LobbyStage : std::uint8_t { sent_create, sent_join, in_session };

struct DecodeContext {
  LobbyStage stage = LobbyStage::sent_create;
  bool is_host = false;
  std::uint32_t self_id = 0;  // in a session
  std::string player_name;    // the name "created" gives this client
};

// What one received message amounts to.
struct ServerMessage {
  enum class Kind : std::uint8_t { ignored, event, error, protocol_error };
  Kind kind = Kind::ignored;
  std::string type;  // the message's "t" once known
  LobbyEvent event;  // kind event
  // kind error: the code as received, "msg" (at most 256 bytes) and "fatal".
  std::string error_code;
  std::string message;
  bool fatal = false;
  std::string problem;  // kind protocol_error: its text
};

ServerMessage decode_server_message(const DecodeContext& context, bool binary, std::string_view text);

}  // namespace qstl::net
