// The online options: environment, command line, the request checks and
// the lobby server and player name in effect.
#include "qstl/net/online_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "qstl/net/lobby_protocol.h"
#include "qstl/session/messages.h"

namespace qstl::net {

// The numbers are the positions in parse_link_mode's table, so the two must change together. An
// unknown number reads as "auto".
const char* link_mode_name(std::uint8_t mode) {
  switch (mode) {
    case 1: return "direct";
    case 2: return "ice";
    case 3: return "relay";
    default: return "auto";
  }
}

// Matches the whole word in lower case. On failure mode keeps its old value, so a bad option
// leaves the setting before it in force.
bool parse_link_mode(const std::string& text, std::uint8_t& mode) {
  static constexpr const char* kNames[] = {"auto", "direct", "ice", "relay"};
  for (std::uint8_t i = 0; i < 4; ++i) {
    if (text == kNames[i]) {
      mode = i;
      return true;
    }
  }
  return false;
}

}  // namespace qstl::net

namespace qstl::session {
namespace {

// Fallback server and name, stored by set_defaults and used only where online_config has none. The
// lock covers both strings, since a string being assigned cannot be read at the same time.
struct Defaults {
  std::mutex lock;
  std::string server;  // GUARDED_BY(lock)
  std::string name;    // GUARDED_BY(lock)
};

// A function-local static is built on first use, so it is ready even if called during the start-up
// of other globals.
Defaults& defaults() {
  static Defaults d;
  return d;
}

// A set, non-empty variable.
const char* env_text(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// How parse_options finds a value: needed takes the text after '=' or else the next argument,
// optional takes only the text after '=', and none ignores any value given.
enum class Value : std::uint8_t { none, needed, optional };

struct Option {
  const char* name;
  Value value;
};

// The gate for apply_option: a name missing here never reaches its branch there, and a name listed
// here without a branch is accepted and does nothing. Add new options in both places.
constexpr Option kOptions[] = {
    {"host", Value::none},        {"join", Value::needed},        {"name", Value::needed},
    {"server", Value::needed},    {"password", Value::needed},    {"spectate", Value::none},
    {"mode", Value::needed},      {"stage", Value::needed},       {"handicap", Value::needed},
    {"slot", Value::needed},      {"ready", Value::none},         {"expect", Value::needed},
    {"code-file", Value::needed}, {"net-input", Value::needed},   {"net-impair", Value::needed},
    {"net-mode", Value::needed},  {"net-bind", Value::needed},    {"net-allow-plaintext", Value::optional},
    {"net-test-bots", Value::needed},
};

// Null means the argument is not an online option; parse_options skips it without an error,
// leaving it to other readers of the command line.
const Option* find_option(std::string_view name) {
  for (const Option& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Decimal with leading white space and a sign, consumed whole, in range.
bool parse_int(const std::string& text, long low, long high, std::int32_t& out) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise reject a
  // good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // The tests reject, in order, text without digits, trailing characters, overflow and values
  // outside the range. " +7" passes; "12x" does not.
  if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < low || value > high) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

// For example, --stage 300 gives: bad --stage '300' (0 to 254).
std::string range_error(const char* label, const std::string& text, long low, long high) {
  return std::string("bad ") + label + " '" + text + "' (" + std::to_string(low) + " to " + std::to_string(high) +
         ")";
}

// One option with its value; false with the error text.
bool apply_option(OnlineConfig& c, std::string_view name, const std::string& value, bool has_value,
                  std::string& error) {
  // Stores into the field only after the whole check has passed, so a refused value leaves the
  // earlier one in place.
  auto ranged = [&](const char* label, long low, long high, std::int32_t& field) {
    std::int32_t parsed = 0;
    if (!parse_int(value, low, high, parsed)) {
      error = range_error(label, value, low, high);
      return false;
    }
    field = parsed;
    return true;
  };
  if (name == "host") {
    c.host = true;
    c.requested = true;
  } else if (name == "join") {
    // Kept as typed; check_request normalizes it later, and only for a joining session.
    c.join_code = value;
  } else if (name == "name") {
    c.name = value;
  } else if (name == "server") {
    c.server = value;
  } else if (name == "password") {
    c.password = value;
  } else if (name == "spectate") {
    c.spectate = true;
  } else if (name == "mode") {
    if (value == "battle") {
      c.mode = 0;
    } else if (value == "2v2") {
      c.mode = 1;
    } else if (value == "challenge") {
      c.mode = 2;
    } else {
      error = "bad --mode '" + value + "' (battle, 2v2 or challenge)";
      return false;
    }
  } else if (name == "stage") {
    // The limit of 0 to 29 for challenge stages is left to check_request, because --mode may come
    // after --stage on the command line.
    return ranged("--stage", 0, 254, c.stage);
  } else if (name == "handicap") {
    const std::size_t comma = value.find(',');
    if (comma == std::string::npos) {
      error = "bad --handicap '" + value + "' (R,B with 1 to 10)";
      return false;
    }
    // Both halves are parsed before either is stored, so "3,7" sets red 3 and blue 7, while "3,99"
    // changes nothing. handicap_given lets check_request refuse the option outside battle mode.
    std::int32_t red = 0;
    std::int32_t blue = 0;
    const std::string red_text = value.substr(0, comma);
    const std::string blue_text = value.substr(comma + 1);
    if (!parse_int(red_text, 1, 10, red)) {
      error = range_error("--handicap red", red_text, 1, 10);
      return false;
    }
    if (!parse_int(blue_text, 1, 10, blue)) {
      error = range_error("--handicap blue", blue_text, 1, 10);
      return false;
    }
    c.handicap_red = red;
    c.handicap_blue = blue;
    c.handicap_given = true;
  } else if (name == "slot") {
    return ranged("--slot", 0, 3, c.slot);
  } else if (name == "ready") {
    c.ready = true;
  } else if (name == "expect") {
    return ranged("--expect", 1, 8, c.expect);
  } else if (name == "code-file") {
    c.code_file = value;
  } else if (name == "net-input") {
    c.net_input = value;
  } else if (name == "net-impair") {
    c.net_impair = value;
  } else if (name == "net-mode") {
    if (!net::parse_link_mode(value, c.net_mode)) {
      error = "bad --net-mode '" + value + "' (auto, direct, ice or relay)";
      return false;
    }
  } else if (name == "net-bind") {
    c.net_bind = value;
  } else if (name == "net-allow-plaintext") {
    // The bare option turns it on and =0 turns it off; any other value, even an empty one after
    // '=', turns it on.
    c.allow_plaintext = !has_value || value != "0";
  } else if (name == "net-test-bots") {
    return ranged("--net-test-bots", 1, 3, c.test_bots);
  }
  return true;
}

}  // namespace

// The one configuration for the process. effective_server and effective_name read this object, not
// the one a caller passes to check_request, so pass this one there if its server and name are to
// count.
OnlineConfig& online_config() {
  static OnlineConfig config;
  return config;
}

// Unset, empty and "0" are off; any other text is on, the word "false" included.
bool env_flag(const char* variable) {
  const char* value = env_text(variable);
  return value != nullptr && std::strcmp(value, "0") != 0;
}

// Unset or empty variables leave the fields as they are, and the flags can only switch something
// on. Each set value overwrites the field, so parse_options has to run after this for the command
// line to win.
void read_environment(OnlineConfig& c) {
  if (const char* v = env_text("QSTL_SERVER_URL")) c.server = v;
  if (const char* v = env_text("QSTL_NET_NAME")) c.name = v;
  if (const char* v = env_text("QSTL_NET_INPUT")) c.net_input = v;
  if (const char* v = env_text("QSTL_NET_IMPAIR")) c.net_impair = v;
  if (const char* v = env_text("QSTL_NET_MODE")) {
    if (!net::parse_link_mode(v, c.net_mode)) {
      // A bad mode is only remembered here; check_request reports it, and does so before any other
      // problem.
      c.env_error = std::string("bad QSTL_NET_MODE '") + v + "' (auto, direct, ice or relay)";
    }
  }
  // Comes after QSTL_NET_MODE so that it overrides it; 3 is the relay entry of the link mode
  // names.
  if (env_flag("QSTL_NET_FORCE_RELAY")) c.net_mode = 3;
  if (const char* v = env_text("QSTL_NET_BIND")) c.net_bind = v;
  if (env_flag("QSTL_NET_ALLOW_PLAINTEXT")) c.allow_plaintext = true;
  if (env_flag("QSTL_NET_ICE_RELAY_ONLY")) c.ice_relay_only = true;
}

// A quick look for the three options that start a session, without storing or checking anything.
// For "--join=X" the '=' is at position 6, so four characters after the dashes are compared.
bool online_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    if (!arg.starts_with("--")) continue;
    const std::string_view name = arg.substr(2, arg.find('=') == std::string_view::npos ? std::string_view::npos
                                                                                       : arg.find('=') - 2);
    if (name == "host" || name == "join" || name == "net-test-bots") return true;
  }
  return false;
}

// With strict, the first problem stops the parse and is returned in error. Without it, bad options
// are skipped silently, the rest still apply and the result is true.
bool parse_options(OnlineConfig& c, int argc, char** argv, bool strict, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    if (!arg.starts_with("--")) continue;
    const std::string_view body = arg.substr(2);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const Option* option = find_option(name);
    if (option == nullptr) continue;
    // Set before the value is looked at, so a --join with a missing value still counts as a
    // request to go online.
    if (name == "join" || name == "net-test-bots") c.requested = true;
    const bool has_inline = equals != std::string_view::npos;
    std::string value = has_inline ? std::string(body.substr(equals + 1)) : std::string();
    bool has_value = has_inline;
    std::string problem;
    if (option->value == Value::needed && !has_inline) {
      if (i + 1 < argc) {
        // The increment consumes the next argument, so the loop does not read it again as an
        // option. It is taken whatever it looks like, even with leading dashes.
        value = argv[++i] != nullptr ? argv[i] : "";
        has_value = true;
      } else {
        problem = "--" + std::string(name) + " needs a value";
      }
    }
    if (option->value == Value::none) has_value = false;
    // The returned bool is not used: problem carries the result, so every path in apply_option
    // that returns false must also set the error text.
    if (problem.empty()) apply_option(c, name, value, has_value, problem);
    if (!problem.empty() && strict) {
      error = problem;
      return false;
    }
  }
  return true;
}

// Call it with an empty error, because a non-empty one is read as a failed check. The first
// matching rule supplies the message. On success request is complete and a joining session's code
// has been normalized in c.
bool check_request(OnlineConfig& c, bool replay_or_headless, int vs_stage, int ch_stage, SessionRequest& request,
                   std::string& error) {
  // Only 2v2 has four seats, so --slot 2 and --slot 3 are refused for a host in the other modes.
  const int seat_count = c.mode == 1 ? 4 : 2;
  if (!c.env_error.empty()) {
    error = c.env_error;
  } else if (c.host && !c.join_code.empty()) {
    error = "--host and --join exclude each other";
  } else if (replay_or_headless) {
    error = "online sessions run in real time and cannot replay (--replay and --headless-ticks are not allowed)";
  } else if (c.host && (vs_stage >= 0 || ch_stage >= 0)) {
    error = "--host chooses the stage with --mode and --stage, not --vs-stage or --ch-stage";
  } else if (c.join_code.empty() && c.spectate) {
    error = "--spectate needs --join CODE";
  } else if (c.mode == 2 && c.stage >= 30) {
    error = "bad --stage for challenge (0 to 29)";
  } else if (c.mode != 0 && c.handicap_given) {
    error = "--handicap is for --mode battle only";
  } else if (c.host && c.slot >= seat_count) {
    error = "--slot is not a seat of this mode";
  }
  if (!error.empty()) return false;
  // Test bots win over --host, and joining is what remains, so a request with neither of them must
  // pass the code check below.
  request.role = c.test_bots > 0 ? role_bots : c.host ? role_host : role_join;
  // A bots session runs without a lobby, so it is the one role that may have no server.
  request.server = request.role == role_bots ? std::string() : effective_server();
  if (request.role != role_bots && request.server.empty()) {
    error = "no lobby server: give --server URL (or QSTL_SERVER_URL)";
    return false;
  }
  if (request.role == role_join) {
    std::string code;
    if (!net::normalize_join_code(c.join_code, code)) {
      error = "bad --join code '" + c.join_code + "' (8 symbols, like ABCD-EFGH)";
      return false;
    }
    c.join_code = code;
  }
  request.name = effective_name();
  return true;
}

// Builds the one-line summary of the settings in effect. The kRoles order must match the numeric
// role constants that index it; a role outside 0 to 2 prints as "host".
std::string online_line(const OnlineConfig& c, const SessionRequest& request) {
  static constexpr const char* kRoles[] = {"host", "join", "bots"};
  const char* mode = c.mode == 1 ? "2v2" : c.mode == 2 ? "challenge" : "battle";
  return "online (server=" + (request.server.empty() ? std::string("-") : request.server) +
         ", role=" + kRoles[request.role >= 0 && request.role <= 2 ? request.role : 0] + ", mode=" + mode + ", net-mode=" + net::link_mode_name(c.net_mode) +
         ", bind=" + (c.net_bind.empty() ? std::string("0.0.0.0") : c.net_bind) + ")";
}

// The configured server comes first, then the stored default. The result may be empty, which
// check_request reports as an error.
std::string effective_server() {
  const OnlineConfig& c = online_config();
  if (!c.server.empty()) return c.server;
  Defaults& d = defaults();
  std::lock_guard lock(d.lock);
  return d.server;
}

std::string effective_name() {
  std::string name = online_config().name;
  if (name.empty()) {
    Defaults& d = defaults();
    std::lock_guard lock(d.lock);
    name = d.name;
  }
  // Cleaned after the choice is made: a configured name that sanitize_name empties becomes
  // "Player", not the stored default.
  name = sanitize_name(name);
  return name.empty() ? "Player" : name;
}

}  // namespace qstl::session

namespace qstl::online {

// Replaces both values under one lock and keeps no old value: an empty argument clears that
// default.
void set_defaults(const std::string& server, const std::string& name) {
  qstl::session::Defaults& d = qstl::session::defaults();
  std::lock_guard lock(d.lock);
  d.server = server;
  d.name = name;
}

}  // namespace qstl::online
