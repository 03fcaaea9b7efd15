// File: qstl/session/real_hooks.h
//
// The game link's clock and log over the port's frame pacer and retrace
// clock. The online session embeds one and builds its game link over it.
// Game thread (the pacer's and the retrace clock's calls are safe there).
#pragma once

#include <functional>
#include <string>

#include "qstl/session/game_link.h"

namespace qstl::session {

class RealHooks final : public GameHooks {
 public:
  // `log` receives every session line; empty writes "qstl: net: <line>" to
  // standard error.
  explicit RealHooks(std::function<void(const std::string&)> log = {});
  ~RealHooks() override;

  std::int64_t now() override;
  std::uint32_t rebase_clock(std::int64_t moment) override;
  void hold_until(std::uint32_t retrace) override;
  std::int64_t retrace_time(std::uint32_t retrace) override;
  std::int64_t next_retrace_time() override;
  std::int64_t late_sample_delay() override;
  void log(const std::string& line) override;

 private:
  std::function<void(const std::string&)> log_;
};

}  // namespace qstl::session
