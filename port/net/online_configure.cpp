// The command line's online session: the options are read and checked
// early in main, and a requested session is built and started.
#include <cstdio>
#include <cstdlib>

#include "qstl/net/impair.h"
#include "qstl/net/online_options.h"
#include "qstl/net/online_session.h"
#include "qstl/session/game_thread.h"

namespace qstl::session {
namespace {

// Does not return, so callers need no path after a bad option. The log line is flushed before the
// process ends.
[[noreturn]] void exit_with(const std::string& text, int code) {
  std::fprintf(stderr, "qstl: net: %s; exiting %d\n", text.c_str(), code);
  std::fflush(stderr);
  std::exit(code);
}

}  // namespace

// The environment is read before the options, into the same configuration, so an option can
// replace a value from it. A bad option ends the process even when no session was requested.
void configure(int argc, char** argv, bool replay_or_headless, int vs_stage, int ch_stage) {
  OnlineConfig& c = online_config();
  const bool strict = online_requested(argc, argv);
  read_environment(c);
  std::string error;
  if (!parse_options(c, argc, argv, strict, error)) exit_with(error, 2);
  // Must come before check_request, which works out the role from this configuration.
  if (c.test_bots > 0) c.host = true;
  if (!c.requested) return;
  SessionRequest request;
  if (!check_request(c, replay_or_headless, vs_stage, ch_stage, request, error)) exit_with(error, 2);
  set_online_configured(true);
  net_log(online_line(c, request));
  // Parsed here to refuse a bad value with exit code 2 before any session is built. The parsed
  // numbers serve only the log line below; the session gets the text in `c`.
  if (!c.net_impair.empty()) {
    net::Impair impair;
    std::string message;
    if (!net::parse_impair(c.net_impair, impair, message)) {
      exit_with("bad --net-impair '" + c.net_impair + "': " + message, 2);
    }
    if (request.role == role_bots && net::impair_active(impair)) {
      net_log(format_text("impairment delay_us=%u jitter_us=%u loss_ppm=%u dup_ppm=%u seed=%u (test only)",
                          impair.delay_us, impair.jitter_us, impair.loss_ppm, impair.dup_ppm, impair.seed));
    }
  }
  std::fflush(stderr);
  set_current_session(make_session(request.role, c, request.server, request.name, true, default_env()));
  if (!current_session()->start(error)) {
    // start() can still find a fault in an option. Those errors exit with 2 like the others, while
    // a lobby that cannot be used exits with 9.
    if (error.starts_with("bad --net-impair") || error.starts_with("--net-input")) exit_with(error, 2);
    net_log("lobby failed error=unreachable msg=" + error);
    std::exit(9);
  }
}

void read_options(int argc, char** argv, bool replay_or_headless, int vs_stage, int ch_stage) {
  configure(argc, argv, replay_or_headless, vs_stage, ch_stage);
}

}  // namespace qstl::session
