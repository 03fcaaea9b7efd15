// File: skellan/http/transport.h
//
// The seam between the attempt loop and the network: one `TransportFn` call
// per attempt sends one request and reports the final response head and the
// body chunks to an observer. Tests drive the loop with a scripted function.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "skellan/detail/task_signals.h"
#include "skellan/http/http.h"

namespace skellan::http::detail {

ErrorCode error_code_for(uint32_t platform_code);

class TransportObserver {
 public:
  virtual ~TransportObserver();
  // The one final response head; 0 goes on, 1 stops the transfer.
  virtual int on_response(int32_t status, std::vector<Header> headers) = 0;
  // One body chunk; 0 goes on, 1 stops the transfer.
  virtual int on_data(std::span<const std::byte> bytes) = 0;
};

class TimeLimits {
 public:
  TimeLimits(int64_t connect_ms, int64_t idle_ms, std::optional<int64_t> total_ms);

  // None without a deadline; 0 once passed; at least 1 while time is left.
  std::optional<int64_t> remaining_ms() const;
  // max(v, 1), cut to the remaining time, at least 1.
  int64_t effective(int64_t v) const;
  int64_t connect_ms() const { return effective(connect_ms_); }
  int64_t idle_ms() const { return effective(idle_ms_); }
  bool deadline_passed() const;
  // Whether a request sent at `start` has waited too long: the deadline
  // has passed, or the head has not come within the connect limit of
  // `start`, or, once it came, nothing has moved for the idle limit since
  // `last_progress`. The two limits are the request's own; only the
  // deadline counts the time already spent.
  bool timed_out(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point last_progress,
                 bool head_seen) const;
  std::optional<std::chrono::steady_clock::time_point> deadline() const { return deadline_; }

 private:
  int64_t connect_ms_;
  int64_t idle_ms_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

struct TransportRequest {
  Method method = Method::Get;
  std::string_view url;
  std::string_view body;
  std::vector<Header> headers;
  bool decompress = false;
  const TimeLimits* limits = nullptr;
  TransportObserver* observer = nullptr;
  skellan::detail::TaskSignals* signals = nullptr;
};

struct TransportResult {
  ErrorCode error = ErrorCode::None;
  std::string message;
};

using TransportFn = std::function<TransportResult(const TransportRequest&)>;

// The attempt loop over any transport.
Result run_with_transport(const Request& request, skellan::detail::TaskSignals& signals,
                          const TransportFn& transport);
// One request on the calling thread through the platform transport.
Result perform(const Request& request, skellan::detail::TaskSignals& signals);
// The platform transport.
TransportResult platform_transport(const TransportRequest& request);

}  // namespace skellan::http::detail
