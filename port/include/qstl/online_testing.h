// File: qstl/online_testing.h
//
// A stand-in for the online session behind the `qstl::online` calls, for
// tests of the online windows: while one is installed every call of
// qstl/online.h that the windows make goes to it instead of the session.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qstl/online.h"

namespace qstl::online::testing {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool create(const Config& config, const std::string& password, std::string& error) = 0;
  virtual bool join(const std::string& code, bool spectator, const std::string& password, std::string& error) = 0;
  virtual void leave() = 0;
  virtual void wait_closed(int milliseconds) = 0;
  virtual void set_ready(bool ready) = 0;
  virtual void take_slot(std::int32_t seat) = 0;
  virtual void set_config(const Config& config) = 0;
  virtual void start() = 0;
  virtual void kick(std::uint32_t member) = 0;
  virtual void drop_slot(std::int32_t seat) = 0;
  virtual Snapshot snapshot() = 0;
  virtual WaitInfo wait_info() = 0;
  virtual std::vector<Notice> take_notices() = 0;
};

// Null puts the real session back. Not owned.
void install(Backend* backend);
Backend* installed();

}  // namespace qstl::online::testing
