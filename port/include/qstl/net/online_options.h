// File: qstl/net/online_options.h
//
// The online options of the command line and the environment: the
// process-wide online configuration, its reading and checks, the lobby
// server and player name in effect (the online windows supply defaults for
// both), and the link modes' names.
//
// Every option is written "--name" with its value as the next argument or
// after "=". Only when "--host", "--join" or "--net-test-bots" is present
// are errors fatal; otherwise a bad option keeps its earlier value and no
// error is reported. "--password" shows in the process list like every
// other argument: prefer typing it into the online windows.
//
// Threads: the configuration is filled once on the main thread at start-up
// and only read afterwards; the defaults have a lock of their own.
#pragma once

#include <cstdint>
#include <string>

namespace qstl::net {

// "direct", "ice", "relay" for 1 to 3, "auto" for anything else.
const char* link_mode_name(std::uint8_t mode);
// Exactly "auto", "direct", "ice" or "relay"; false leaves `mode` as it was.
bool parse_link_mode(const std::string& text, std::uint8_t& mode);

}  // namespace qstl::net

namespace qstl::session {

struct OnlineConfig {
  std::string server;
  bool host = false;
  std::string join_code;
  bool spectate = false;
  std::string name;
  std::string password;
  std::uint8_t mode = 0;  // 0 battle, 1 2v2, 2 challenge
  std::int32_t stage = 0;
  std::int32_t handicap_red = 0;
  std::int32_t handicap_blue = 0;
  std::int32_t slot = -1;
  bool ready = false;
  std::int32_t expect = 0;
  std::string code_file;
  std::string net_input;
  std::string net_impair;
  std::uint8_t net_mode = 0;  // a link mode
  std::string net_bind;
  bool allow_plaintext = false;
  std::int32_t test_bots = 0;
  bool ice_relay_only = false;
  bool requested = false;
  bool handicap_given = false;
  std::string env_error;
};

// Roles of a session.
enum Role : std::int32_t { role_host = 0, role_join = 1, role_bots = 2 };

// The process-wide configuration: the template of every session.
OnlineConfig& online_config();

// Set, not empty and not exactly "0".
bool env_flag(const char* variable);
void read_environment(OnlineConfig& config);
bool online_requested(int argc, char** argv);
// Reads the options into `config`. Strict: stops at the first error and
// gives false with its text; otherwise errors are dropped.
bool parse_options(OnlineConfig& config, int argc, char** argv, bool strict, std::string& error);

// What a checked command line asks for.
struct SessionRequest {
  std::int32_t role = role_host;
  std::string server;
  std::string name;
};
// The checks of a requested session after the options were read, in
// order, then the role, server, join code and name; false with the text
// of the first that fails. Normalises `config.join_code`.
bool check_request(OnlineConfig& config, bool replay_or_headless, int vs_stage, int ch_stage,
                   SessionRequest& request, std::string& error);
// The start-up line "online (server=..., role=..., ...)" without prefix.
std::string online_line(const OnlineConfig& config, const SessionRequest& request);

// The configuration's server when set, else the windows' default.
std::string effective_server();
// The configuration's name when set, else the windows' default, cleaned
// like a peer's name; "Player" when nothing is left.
std::string effective_name();

// Reads the environment and the command line, checks a requested session
// and starts it; ends the process with 2 on an option error and with 9
// when the session cannot start.
void configure(int argc, char** argv, bool replay_or_headless, int vs_stage, int ch_stage);

}  // namespace qstl::session

namespace qstl::online {

// The online windows' lobby server and player name.
void set_defaults(const std::string& server, const std::string& name);

}  // namespace qstl::online
