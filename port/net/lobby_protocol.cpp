// The lobby protocol's values, writers and the decoder of server messages.
#include "qstl/net/lobby_protocol.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "skellan/config/settings_text.h"

namespace qstl::net {
namespace {

using nlohmann::json;

// Defines what the lobby client may send and what it accepts. The writers build requests as
// compact JSON, and those for create and join also cut or clamp values to fixed limits. On the way
// in, decode_server_message parses the text, decode_object checks that the type fits the current
// stage, and a decoder for session answers, errors or in-session events tests the fields it reads
// before it fills a ServerMessage. A message that breaks a rule becomes a result of kind
// protocol_error. Nothing is remembered between calls: stage, role and own id arrive in
// DecodeContext.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

std::string dump(const json& message) {
  // The replace handler puts U+FFFD in place of invalid UTF-8; the default handler would throw
  // when a name or password holds such bytes.
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Expects a character that is_hex accepts; anything else would give a meaningless number. Callers
// run all_hex over the text first.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool all_hex(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), is_hex);
}

// The value of `key` when it is a string.
const std::string* string_at(const json& object, const char* key) {
  // The pointer returned below refers into object, so it is valid only while that JSON value lives
  // unchanged.
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

// A member id: a JSON integer without sign, fraction or exponent below 2^32.
bool member_at(const json& object, const char* key, std::uint32_t& out) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_unsigned()) return false;
  const auto value = it->get<std::uint64_t>();
  // Checked at 64 bits before narrowing, as 4294967296 would otherwise turn into 0, the id of the
  // host.
  if (value > 0xFFFF'FFFFull) return false;
  out = static_cast<std::uint32_t>(value);
  return true;
}

bool bool_at(const json& object, const char* key, bool& out) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

bool secret_at(const json& object, const char* key, std::uint64_t& out) {
  const std::string* text = string_at(object, key);
  // Exactly 16 digits fill the 64 bits, so no digit is shifted out and short values need leading
  // zeros: "000000000000001f" gives 31.
  if (text == nullptr || !all_hex(*text, 16)) return false;
  std::uint64_t value = 0;
  for (char c : *text) value = value << 4 | static_cast<std::uint64_t>(hex_value(c));
  out = value;
  return true;
}

bool is_dotted_quad(std::string_view text) {
  int groups = 0;
  std::size_t i = 0;
  while (true) {
    std::size_t digits = 0;
    int value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
      ++digits;
      ++i;
      // Leaving at the fourth digit, inside the loop, keeps value from overflowing on a long run
      // of digits.
      if (digits > 3) return false;
    }
    if (digits == 0 || value > 255) return false;
    ++groups;
    if (i == text.size()) return groups == 4;
    if (text[i] != '.' || groups == 4) return false;
    ++i;
  }
}

bool is_port(std::string_view text) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool is_ice_url(const std::string& url) {
  if (url.size() < 5 || url.size() > 256) return false;
  // Only printable ASCII without spaces passes, and the prefixes below must be in lower case.
  for (unsigned char c : url) {
    if (c < 33 || c > 126) return false;
  }
  return url.starts_with("stun:") || url.starts_with("turn:") || url.starts_with("stuns:") ||
         url.starts_with("turns:");
}

// Flattens the list: an entry with three URLs becomes three IceServer values that share its
// username and credential. On failure out may already hold some servers, so the caller must
// discard it.
bool read_ice_servers(const json& value, std::vector<IceServer>& out) {
  if (!value.is_array() || value.size() > 16) return false;
  for (const json& entry : value) {
    if (!entry.is_object()) return false;
    std::string username;
    std::string credential;
    for (const auto& [key, target] : {std::pair{"username", &username}, std::pair{"credential", &credential}}) {
      const auto it = entry.find(key);
      // Both fields are optional and stay empty when absent, but a present one must be a string,
      // so null fails the list.
      if (it == entry.end()) continue;
      if (!it->is_string() || it->get_ref<const std::string&>().size() > 256) return false;
      *target = it->get<std::string>();
    }
    const auto urls = entry.find("urls");
    if (urls == entry.end()) return false;
    std::vector<std::string> list;
    if (urls->is_string()) {
      list.push_back(urls->get<std::string>());
    } else if (urls->is_array() && !urls->empty() && urls->size() <= 16) {
      for (const json& url : *urls) {
        if (!url.is_string()) return false;
        list.push_back(url.get<std::string>());
      }
    } else {
      return false;
    }
    for (std::string& url : list) {
      // The limit of 16 also holds for the total: entries with 10 and 7 URLs each pass their own
      // check, yet the 17th URL rejects the whole list.
      if (!is_ice_url(url) || out.size() >= 16) return false;
      out.push_back(IceServer{std::move(url), username, credential});
    }
  }
  return true;
}

bool read_relay_grant(const json& value, RelayGrant& out) {
  if (!value.is_object()) return false;
  const std::string* addr = string_at(value, "addr");
  const std::string* token = string_at(value, "token");
  // The token must be 32 hex digits, which is what lets the loop below read two digits for each of
  // its 16 bytes.
  if (addr == nullptr || token == nullptr || !all_hex(*token, 32) || !is_ipv4_endpoint(*addr)) return false;
  out.addr = *addr;
  for (std::size_t i = 0; i < 16; ++i) {
    // The first digit of a pair is the high half: "a3" gives 10 * 16 + 3 = 163.
    out.token[i] = static_cast<std::uint8_t>(hex_value((*token)[2 * i]) << 4 | hex_value((*token)[2 * i + 1]));
  }
  return true;
}

// type may be empty when the message failed before its type was known; text is meant for the log.
ServerMessage problem(std::string type, std::string text) {
  ServerMessage result;
  result.kind = ServerMessage::Kind::protocol_error;
  result.type = std::move(type);
  result.problem = std::move(text);
  return result;
}

ServerMessage event_result(const std::string& type, LobbyEvent event) {
  ServerMessage result;
  result.kind = ServerMessage::Kind::event;
  result.type = type;
  result.event = std::move(event);
  return result;
}

// "created" and "joined": the checks both share, then each one's own.
ServerMessage decode_session_answer(const DecodeContext& context, const std::string& type, const json& m) {
  // Built up front so that each failed check can return it. The partly filled event is then
  // dropped with everything read into it.
  const ServerMessage malformed = problem(type, "malformed " + type);
  LobbyEvent event;
  event.type = type == "created" ? LobbyEvent::Type::created : LobbyEvent::Type::joined;
  const std::string* code = string_at(m, "code");
  if (code == nullptr || !is_canonical_join_code(*code)) return malformed;
  const std::string* session = string_at(m, "session");
  if (session == nullptr || !is_session_id(*session)) return malformed;
  std::uint32_t own = 0;
  if (!member_at(m, "member", own)) return malformed;
  std::uint64_t secret = 0;
  if (!secret_at(m, "secret", secret)) return malformed;
  const auto ice = m.find("ice");
  // ice and relay may be missing or null, but a present value that is malformed rejects the whole
  // answer.
  if (ice != m.end() && !ice->is_null() && !read_ice_servers(*ice, event.ice)) return malformed;
  const auto relay = m.find("relay");
  if (relay != m.end() && !relay->is_null() && !read_relay_grant(*relay, event.relay)) return malformed;
  event.code = *code;
  event.session = *session;
  event.self.member = own;
  event.self.secret = secret;
  if (event.type == LobbyEvent::Type::created) {
    // The creator is the host, and the host has id 0 throughout the protocol.
    if (own != 0) return problem(type, "created with a member id other than 0");
    event.self.name = context.player_name;
    // The member list gets a copy with the secret set to 0; the real secret stays in event.self
    // alone.
    LobbyMember listed = event.self;
    listed.secret = 0;
    event.members.push_back(std::move(listed));
    return event_result(type, std::move(event));
  }
  const auto members = m.find("members");
  std::uint32_t host = 1;
  // A joining client is never the host, so its own id must not be 0 while the host field must be.
  if (members == m.end() || !members->is_array() || members->size() > 64 || !member_at(m, "host", host) ||
      host != 0 || own == 0) {
    return malformed;
  }
  std::set<std::uint32_t> seen;
  for (const json& entry : *members) {
    LobbyMember member;
    const std::string* name = entry.is_object() ? string_at(entry, "name") : nullptr;
    if (!entry.is_object() || !member_at(entry, "member", member.member) || name == nullptr ||
        !is_member_name(*name) || !bool_at(entry, "spectator", member.spectator)) {
      return problem(type, "malformed member list");
    }
    // Ids identify members, so a repeated one makes the list ambiguous and rejects the answer.
    if (!seen.insert(member.member).second) return problem(type, "duplicate member id");
    member.name = *name;
    // The joined message has no name or spectator flag for ourselves at its top level that is read
    // here; both come from our own entry in the list.
    if (member.member == own) {
      event.self.name = member.name;
      event.self.spectator = member.spectator;
    }
    event.members.push_back(std::move(member));
  }
  // With both ids required, event.self is sure to have been filled by the loop and the host is
  // sure to be listed.
  if (seen.count(0) == 0 || seen.count(own) == 0) return problem(type, "member list without the host or ourselves");
  // Ascending ids make the order independent of the server's and put the host, id 0, first.
  std::sort(event.members.begin(), event.members.end(),
            [](const LobbyMember& a, const LobbyMember& b) { return a.member < b.member; });
  return event_result(type, std::move(event));
}

ServerMessage decode_error(const json& m) {
  const std::string* code = string_at(m, "code");
  // Limited to 1 to 32 visible ASCII characters, so the code can go into a log line without
  // escaping. The message text has no such limit and is escaped by the client.
  if (code == nullptr || code->empty() || code->size() > 32 ||
      !std::all_of(code->begin(), code->end(), [](char c) {
        return static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 126;
      })) {
    return problem("error", "error without a code");
  }
  ServerMessage result;
  result.kind = ServerMessage::Kind::error;
  result.type = "error";
  result.error_code = *code;
  if (const std::string* msg = string_at(m, "msg")) result.message = truncate_utf8(*msg, 256);
  bool fatal = false;
  // A missing or non-boolean fatal leaves the result's default in place and is not an error.
  if (bool_at(m, "fatal", fatal)) result.fatal = fatal;
  return result;
}

// The caller passes only signal, closed, member_left and member_joined; the code after the last
// test relies on that and treats the type as member_joined.
ServerMessage decode_in_session(const DecodeContext& context, const std::string& type, const json& m) {
  LobbyEvent event;
  if (type == "signal") {
    const std::string* kind = string_at(m, "kind");
    const std::string* data = string_at(m, "data");
    if (!member_at(m, "from", event.from) || kind == nullptr || !is_signal_kind(*kind) || data == nullptr ||
        data->size() > kMaxSignalData || event.from == context.self_id) {
      return problem(type, "malformed signal");
    }
    // Signals run between the host and one member, so a member accepts them from id 0 only, while
    // the host accepts them from any other id.
    if (!context.is_host && event.from != 0) return problem(type, "signal from a member other than the host");
    event.type = LobbyEvent::Type::signal;
    event.kind = *kind;
    event.data = *data;
    return event_result(type, std::move(event));
  }
  if (type == "closed") {
    static const std::set<std::string> kReasons = {"host_left", "expired", "server_shutdown", "kicked", "banned"};
    const std::string* reason = string_at(m, "reason");
    // An unknown reason is a protocol error, so a new one has to be added to the set before a
    // server may send it.
    if (reason == nullptr || kReasons.count(*reason) == 0) return problem(type, "malformed closed");
    event.type = LobbyEvent::Type::closed;
    event.reason = *reason;
    return event_result(type, std::move(event));
  }
  if (type == "member_left") {
    static const std::set<std::string> kReasons = {"left", "kicked", "banned", "timeout"};
    const std::string* reason = string_at(m, "reason");
    if (!member_at(m, "member", event.member.member) || reason == nullptr || kReasons.count(*reason) == 0) {
      return problem(type, "malformed member_left");
    }
    event.type = LobbyEvent::Type::member_left;
    event.reason = *reason;
    return event_result(type, std::move(event));
  }
  // member_joined
  const std::string* name = string_at(m, "name");
  // Id 0 and our own id are refused because the host and this client are already in the session.
  if (!member_at(m, "member", event.member.member) || event.member.member == 0 ||
      event.member.member == context.self_id || name == nullptr || !is_member_name(*name) ||
      !bool_at(m, "spectator", event.member.spectator)) {
    return problem(type, "malformed member_joined");
  }
  // Only the host needs the newcomer's secret, so a missing auth is an error for it, while for
  // other members the field is not read.
  if (context.is_host && !secret_at(m, "auth", event.member.secret)) {
    return problem(type, "member_joined without auth");
  }
  event.type = LobbyEvent::Type::member_joined;
  event.member.name = *name;
  return event_result(type, std::move(event));
}

ServerMessage decode_object(const DecodeContext& context, const std::string& type, const json& m) {
  if (context.stage != LobbyStage::in_session) {
    // Before the session starts just the answer to our own request or an error is accepted; a
    // joined after a create request is refused.
    const bool expected = type == "error" || (type == "created" && context.stage == LobbyStage::sent_create) ||
                          (type == "joined" && context.stage == LobbyStage::sent_join);
    if (!expected) return problem(type, "unexpected " + type + " before the session started");
    if (type == "error") return decode_error(m);
    return decode_session_answer(context, type, m);
  }
  if (type == "created" || type == "joined") return problem(type, "second " + type);
  if (type == "error") return decode_error(m);
  if (type == "signal" || type == "closed" || type == "member_left" || type == "member_joined") {
    return decode_in_session(context, type, m);
  }
  // Unknown types are tolerated once the session runs: kind keeps its default, and the client has
  // no action for them.
  ServerMessage ignored;
  ignored.type = type;
  return ignored;
}

}  // namespace

// Makes a typed code uniform: upper case, no spaces or hyphens, and look-alike letters turned into
// digits. "ol1d x7k2" gives "011DX7K2". out is cleared first, so text must not refer to it, and it
// stays empty on failure.
bool normalize_join_code(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() > 64) return false;
  std::string symbols;
  for (char raw : text) {
    char c = raw >= 'a' && raw <= 'z' ? static_cast<char>(raw - 'a' + 'A') : raw;
    if (c == ' ' || c == '-') continue;
    if (c == 'I' || c == 'L') c = '1';
    if (c == 'O') c = '0';
    // Testing the length before the push refuses a ninth symbol, while separators may appear
    // anywhere and do not count.
    if (kAlphabet.find(c) == std::string_view::npos || symbols.size() == 8) return false;
    symbols.push_back(c);
  }
  if (symbols.size() != 8) return false;
  out = std::move(symbols);
  return true;
}

std::string join_code_text(std::string_view code) {
  // Text of another length is returned unchanged, without a hyphen.
  if (code.size() != 8) return std::string(code);
  return std::string(code.substr(0, 4)) + "-" + std::string(code.substr(4));
}

bool is_canonical_join_code(std::string_view text) {
  std::string code;
  // Formatting the normalized code again must give the same text, so lower case, an O for a 0 or a
  // misplaced hyphen all fail.
  return text.size() == 9 && normalize_join_code(text, code) && join_code_text(code) == text;
}

std::string truncate_utf8(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return std::string(text);
  // text[cut] is the first byte to be dropped; if it continues a character, the loop below steps
  // back to that character's start. Cutting the three bytes 61 C3 A9 to 2 gives only 61, not half
  // a character.
  std::size_t cut = max_bytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

// Reduces server codes to the set the client reports. Others become "protocol", even
// "unreachable", which the client uses for its own connection failures.
std::string canonical_error_code(std::string_view code) {
  static const std::set<std::string_view> kKept = {"full",        "version",      "not_found",
                                                    "bad_request", "bad_password", "rate_limited"};
  if (kKept.count(code) != 0) return std::string(code);
  if (code == "forbidden") return "bad_request";
  return "protocol";
}

const char* default_failure_text(std::string_view code) {
  if (code == "full") return "The session is full.";
  if (code == "version") return "The server speaks a different protocol version; update the game.";
  if (code == "not_found") return "No session has this code.";
  if (code == "bad_password") return "The password is wrong.";
  if (code == "rate_limited") return "The server is busy; try again in a few minutes.";
  if (code == "unreachable") return "The server could not be reached.";
  // Serves "protocol", "bad_request" and any code not listed above.
  return "The server sent something unexpected.";
}

bool is_session_id(std::string_view text) {
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

bool is_member_name(std::string_view text) {
  std::size_t characters = 0;
  for (unsigned char c : text) {
    if (c < 32 || c == 127) return false;
    // Counts characters, not bytes, by skipping UTF-8 continuation bytes, so 24 characters may
    // take up to 96 bytes.
    if ((c & 0xC0) != 0x80) ++characters;
  }
  return characters >= 1 && characters <= 24;
}

// Used for sending and for receiving, so a new kind added here is accepted in both directions.
bool is_signal_kind(std::string_view kind) {
  return kind == "desc" || kind == "cand" || kind == "done" || kind == "addr";
}

bool is_ipv4_endpoint(std::string_view text) {
  // Splits at the last colon; an earlier one stays in the address part, where is_dotted_quad
  // refuses it.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  return is_dotted_quad(text.substr(0, colon)) && is_port(text.substr(colon + 1));
}

std::string encode_create(const std::string& name, const std::string& password, int max_members) {
  json m = json::object();
  m["t"] = "create";
  m["v"] = 1;
  // 96 bytes hold 24 characters of four bytes each, the longest name is_member_name accepts.
  m["name"] = truncate_utf8(name, 96);
  m["password"] = truncate_utf8(password, 64);
  // Out-of-range requests are adjusted, not refused: 1 becomes 2 and 20 becomes 8.
  m["maxMembers"] = std::clamp(max_members, 2, 8);
  return dump(m);
}

std::string encode_join(const std::string& code, const std::string& name, const std::string& password,
                        bool spectator) {
  json m = json::object();
  m["t"] = "join";
  m["v"] = 1;
  // Sent as given; the client passes the hyphenated form from join_code_text.
  m["code"] = code;
  m["name"] = truncate_utf8(name, 96);
  m["password"] = truncate_utf8(password, 64);
  m["spectator"] = spectator;
  return dump(m);
}

std::string encode_signal(std::uint32_t to, const std::string& kind, const std::string& data) {
  json m = json::object();
  m["t"] = "signal";
  m["to"] = to;
  m["kind"] = kind;
  m["data"] = data;
  return dump(m);
}

std::string encode_kick(std::uint32_t member, bool ban) {
  json m = json::object();
  m["t"] = "kick";
  m["member"] = member;
  m["ban"] = ban;
  return dump(m);
}

std::string encode_leave() { return R"({"t":"leave"})"; }

ServerMessage decode_server_message(const DecodeContext& context, bool binary, std::string_view text) {
  if (binary) return problem("", "binary message");
  json m;
  if (!skellan::config::parse_limited_json(text, m) || !m.is_object()) return problem("", "not a JSON object");
  const std::string* type = string_at(m, "t");
  // type points into m, so m is declared outside the try block and still exists when the handler
  // below reads the type.
  if (type == nullptr) return problem("", "no message type");
  try {
    return decode_object(context, *type, m);
  } catch (const json::exception&) {
    return problem(*type, "bad field type in " + *type);
  }
}

}  // namespace qstl::net
