// File: skellan/http/http.h
//
// The support library's HTTPS client. `start` returns at once with a task;
// the request runs on one task worker: TLS 1.2 or newer, checked
// certificates, redirects (never from https to http), connect, idle and
// overall time-outs, cancellation through the task, the body kept in memory
// under a limit or written to a file that a later request can resume.
// Every failure is a `Result` with a code and a text; any HTTP status is a
// success and callers judge `status` themselves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "skellan/task/task_handle.h"
#include "skellan/web/header.h"

namespace skellan::http {

enum class Method : int32_t { Get = 0, Post = 1, Head = 2 };

using Header = web::Header;

struct Request {
  Method method = Method::Get;
  std::string url;  // must begin with "https://"
  std::vector<Header> headers;
  std::string body;  // sent only with Post
  std::filesystem::path download_path;  // empty: the body stays in Result::body
  int64_t connect_timeout = 30000;  // ms until the response head
  int64_t idle_timeout = 30000;     // ms between progress events after the head
  std::optional<int64_t> total_timeout;  // ms for all attempts, from the worker's start
  uint64_t max_body_bytes = 16u << 20;   // in-memory bodies only
};

enum class ErrorCode : int32_t {
  None = 0,
  Unavailable = 1,
  InvalidRequest = 2,
  Unsupported = 3,
  Timeout = 4,
  TooLarge = 5,
  Canceled = 6,
  FileError = 7,
  TransportError = 8,
};

struct Result {
  ErrorCode error = ErrorCode::None;
  std::string message;
  int32_t status = 0;
  std::vector<Header> headers;
  std::string body;
};

bool is_available();
// The texts keep the name of the platform client the messages came from.
const char* backend_name();
Task<Result> start(Request request);

}  // namespace skellan::http
