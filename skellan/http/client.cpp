// File: skellan/http/client.cpp
//
// `start`, the task body on the worker, the time limits and the attempt
// loop with its one retry without resume.
#include <algorithm>
#include <exception>

#include "skellan/http/response_engine.h"
#include "skellan/task/task.h"
#include "skellan/web/platform_error.h"

namespace skellan::http {
namespace {

using Clock = std::chrono::steady_clock;

Result failure(ErrorCode code, std::string message) {
  Result result;
  result.error = code;
  result.message = std::move(message);
  return result;
}

}  // namespace

bool is_available() { return true; }

const char* backend_name() { return "WinHTTP"; }

// Requests that cannot run come back as tasks that are already finished, so callers handle every
// failure through the Result.
Task<Result> start(Request request) {
  if (!is_available()) return Task<Result>::ready_value(failure(ErrorCode::Unavailable, "No HTTP backend is available"));
  if (request.url.empty()) return Task<Result>::ready_value(failure(ErrorCode::InvalidRequest, "Invalid URL"));
  if (request.url.compare(0, 8, "https://") != 0) {
    return Task<Result>::ready_value(failure(ErrorCode::Unsupported, "Only https:// URLs are supported"));
  }
  // Shared by the returned task and the body on the worker, so the state stays alive for whichever
  // of the two ends last.
  auto state = std::make_shared<skellan::detail::TaskState<Result>>();
  auto signals = std::make_shared<skellan::detail::TaskSignals>();
  Task<Result> task(state, signals);
  auto body = [state, request = std::move(request)](skellan::detail::TaskSignals* signals) {
    Result result;
    // A request canceled while it waited for a worker ends here without reaching the transport.
    if (signals->should_cancel()) {
      result = failure(ErrorCode::Canceled, "Request canceled");
    } else {
      // Exceptions become results so that complete() below is still reached; otherwise whoever
      // waits on the task would never get an answer.
      try {
        result = detail::perform(request, *signals);
      } catch (const std::exception& error) {
        result = failure(ErrorCode::TransportError, error.what());
      } catch (...) {
        result = failure(ErrorCode::TransportError, "HTTP backend failed");
      }
    }
    state->complete(std::move(result));
  };
  // With no worker to run the body, the state is completed here instead.
  if (!task::submit_task(std::move(body), signals)) {
    state->complete(failure(ErrorCode::TransportError, "HTTP worker pool could not accept the request"));
  }
  return task;
}

namespace detail {

ErrorCode error_code_for(uint32_t platform_code) {
  switch (platform_code) {
    case web::kErrorInvalidUrl:
    case web::kErrorUnrecognizedScheme:
      return ErrorCode::InvalidRequest;
    case web::kErrorTimeout:
      return ErrorCode::Timeout;
    case web::kErrorOperationCancelled:
      return ErrorCode::Canceled;
    default:
      return ErrorCode::TransportError;
  }
}

// Limits below 1 ms are raised to 1. Without a total there is no deadline; with one, the clock
// starts at construction, not at the first attempt.
TimeLimits::TimeLimits(int64_t connect_ms, int64_t idle_ms, std::optional<int64_t> total_ms)
    : connect_ms_(std::max<int64_t>(connect_ms, 1)), idle_ms_(std::max<int64_t>(idle_ms, 1)) {
  if (total_ms) {
    // Capped at about 292 years so the clock cannot overflow.
    const int64_t ms = std::min<int64_t>(std::max<int64_t>(*total_ms, 1), int64_t{1} << 53);
    deadline_ = Clock::now() + std::chrono::milliseconds(ms);
  }
}

// No value means no total limit, and 0 means the deadline has passed.
std::optional<int64_t> TimeLimits::remaining_ms() const {
  if (!deadline_) return std::nullopt;
  const auto now = Clock::now();
  if (now >= *deadline_) return 0;
  const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - now).count();
  // The cast cuts off fractions, so 0.4 ms left would read as 0. Raising it to 1 keeps 0 for a
  // passed deadline.
  return std::max<int64_t>(ms, 1);
}

// Shortens one step's limit to the time left in total: 30000 with 1200 remaining gives 1200. After
// the deadline it gives 1, never 0.
int64_t TimeLimits::effective(int64_t v) const {
  int64_t value = std::max<int64_t>(v, 1);
  if (const auto remaining = remaining_ms()) value = std::min(value, *remaining);
  return std::max<int64_t>(value, 1);
}

bool TimeLimits::deadline_passed() const { return deadline_ && Clock::now() >= *deadline_; }

// The total deadline comes first. Until the response head is seen, the connect limit counts from
// start; after that, the idle limit counts from the last progress, so a slow but steady response
// is not cut off.
bool TimeLimits::timed_out(Clock::time_point start, Clock::time_point last_progress, bool head_seen) const {
  if (deadline_passed()) return true;
  const auto now = Clock::now();
  if (head_seen) return now - last_progress >= std::chrono::milliseconds(idle_ms_);
  return now - start >= std::chrono::milliseconds(connect_ms_);
}

// Runs at most two attempts, since resume only ever changes from true to false and a retry needs
// it true.
Result run_with_transport(const Request& request, skellan::detail::TaskSignals& signals,
                          const TransportFn& transport) {
  const DownloadPlan plan = make_download_plan(request);
  if (!plan.error.empty()) return failure(ErrorCode::FileError, plan.error);
  // Built once outside the loop, so both attempts share one total deadline.
  const TimeLimits limits(request.connect_timeout, request.idle_timeout, request.total_timeout);
  bool resume = plan.can_resume;
  if (signals.should_cancel()) return failure(ErrorCode::Canceled, "Request canceled");
  for (;;) {
    if (limits.deadline_passed()) return failure(ErrorCode::Timeout, "Request timed out");
    // A new engine for each attempt, so nothing of the refused resume carries over.
    ResponseEngine engine(request, plan, resume, signals);
    TransportRequest sent;
    sent.method = request.method;
    sent.url = request.url;
    if (request.method == Method::Post) sent.body = request.body;
    sent.headers = build_transport_headers(request, plan, resume);
    // Decompression is requested only when no download path is set.
    sent.decompress = request.download_path.empty();
    // The transport gets plain pointers to locals of this function and must not use them after it
    // returns.
    sent.limits = &limits;
    sent.observer = &engine;
    sent.signals = &signals;
    TransportResult outcome;
    try {
      outcome = transport(sent);
    } catch (const std::exception& error) {
      // A throwing transport is turned into an outcome, so engine.finish still runs and settles
      // the attempt.
      outcome = {ErrorCode::TransportError, error.what()};
    } catch (...) {
      outcome = {ErrorCode::TransportError, "HTTP transport failed"};
    }
    FinishedAttempt attempt = engine.finish(outcome);
    if (resume && attempt.retry_without_resume) {
      resume = false;
      // Checked again so that a cancel during the first attempt does not start a second one.
      if (signals.should_cancel()) return failure(ErrorCode::Canceled, "Request canceled");
      continue;
    }
    // A member of a local is not moved implicitly, so without std::move the result would be
    // copied.
    return std::move(attempt.result);
  }
}

// Binds the loop to the platform's transport; run_with_transport itself works with any
// TransportFn.
Result perform(const Request& request, skellan::detail::TaskSignals& signals) {
  return run_with_transport(request, signals, platform_transport);
}

}  // namespace detail
}  // namespace skellan::http
