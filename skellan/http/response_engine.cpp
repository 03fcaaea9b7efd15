// File: skellan/http/response_engine.cpp
//
// One attempt's response: checks the transport's order of calls, keeps or
// writes the body, keeps the resume metadata in step with the file and
// publishes progress.
#include <exception>
#include <system_error>

#include "skellan/http/response_engine.h"

namespace skellan::http::detail {
namespace {

std::string path_text(const std::filesystem::path& path) { return path.string(); }

void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

TransportObserver::~TransportObserver() = default;

// resuming_ is set only when the plan allows a resume, matching the condition under which Range is
// sent.
ResponseEngine::ResponseEngine(const Request& request, const DownloadPlan& plan, bool resuming,
                               skellan::detail::TaskSignals& signals)
    : plan_(plan),
      body_limit_(request.max_body_bytes),
      resuming_(resuming && plan.can_resume),
      head_only_(request.method == Method::Head),
      to_file_(!plan.path.empty()),
      signals_(signals) {}

ResponseEngine::~ResponseEngine() = default;

// The first error wins, so a later failure cannot hide the cause that finish reports.
void ResponseEngine::record(ErrorCode code, std::string message) {
  if (error_ != ErrorCode::None) return;
  error_ = code;
  message_ = std::move(message);
}

// Turns exceptions into a recorded error so that none passes into the transport. A return of 1
// marks an attempt that takes no more body; 0 lets it go on.
int ResponseEngine::on_response(int32_t status, std::vector<Header> headers) {
  try {
    return handle_response(status, std::move(headers));
  } catch (const std::exception& error) {
    record(ErrorCode::TransportError, error.what());
  } catch (...) {
    record(ErrorCode::TransportError, "HTTP response callback failed");
  }
  return 1;
}

int ResponseEngine::handle_response(int32_t status, std::vector<Header> headers) {
  if (head_received_) {
    record(ErrorCode::TransportError, "HTTP transport reported more than one final response");
    return 1;
  }
  head_received_ = true;
  status_ = status;
  headers_ = std::move(headers);
  if (!to_file_) {
    signals_.bytes_received.store(0);
    const auto length = content_length(headers_);
    if (head_only_ || !length) {
      signals_.bytes_total.store(0);
      signals_.total_known.store(false);
    } else {
      // Content-Length counts encoded bytes, so with another encoding it is no total for progress
      // and is marked unknown.
      const bool known = has_identity_encoding(headers_);
      signals_.bytes_total.store(known ? *length : 0);
      signals_.total_known.store(known);
    }
    return 0;
  }
  decision_ = decide_download(plan_, status_, headers_, resuming_);
  const bool continues = decision_.kind == DecisionKind::Resume || decision_.kind == DecisionKind::AlreadyComplete;
  // A continued file starts at the bytes already on disk, so progress covers the whole file: 1000
  // kept bytes of 2000 show as half done.
  signals_.bytes_received.store(continues ? plan_.existing_size : 0);
  signals_.bytes_total.store(decision_.total.value_or(0));
  signals_.total_known.store(decision_.total.has_value());
  // The file is left unopened in both cases below; the flag makes on_data refuse any body and
  // picks the branch in finish.
  if (decision_.kind == DecisionKind::AlreadyComplete) {
    complete_ = true;
    return 1;
  }
  if (decision_.kind == DecisionKind::Rejected) {
    rejected_ = true;
    return 1;
  }
  std::string message;
  if (!open_destination(message)) {
    record(ErrorCode::FileError, std::move(message));
    return 1;
  }
  return 0;
}

// Runs before any body byte is written. The destination is opened first, then the metadata is
// written or removed to match it; a metadata failure closes the file and fails the attempt.
bool ResponseEngine::open_destination(std::string& message) {
  const bool resume = decision_.kind == DecisionKind::Resume;
  if (resume) {
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(plan_.path, error);
    if (error) {
      message = "Download destination changed before resume: " + error.message();
      return false;
    }
    // The Range was computed from the planned size, so appending to a file of another length would
    // misplace the new bytes.
    if (size != plan_.existing_size) {
      message = "Download destination changed before resume";
      return false;
    }
  }
  auto opened = fs::open_file(path_text(plan_.path), resume ? fs::OpenMode::append : fs::OpenMode::write);
  if (!opened.ok()) {
    message = "Failed to open download destination: " + opened.message;
    return false;
  }
  destination_ = std::move(opened.value);
  std::optional<Validator> validator;
  if (plan_.managed) {
    validator = response_validator(headers_);
    // A 206 may omit validators; the stored one still describes the file.
    if (!validator && resume) validator = Validator{plan_.validator_header, plan_.validator_value};
  }
  // Metadata is kept only where a later resume could use it. In other cases the old metadata is
  // removed, since it would describe a body that is no longer there.
  const bool keep = plan_.managed && (status_ == 200 || status_ == 206) && has_identity_encoding(headers_) &&
                    validator && !validator->value.empty();
  const bool ok = keep ? write_metadata(*validator, message) : remove_metadata(&message);
  if (!ok) destination_.close();
  return ok;
}

// Writes beside the final path and then replaces it, so a failed write leaves the earlier metadata
// in place.
bool ResponseEngine::write_metadata(const Validator& validator, std::string& message) {
  std::filesystem::path temporary = plan_.metadata_path;
  temporary += ".tmp";
  auto opened = fs::open_file(path_text(temporary), fs::OpenMode::write);
  if (!opened.ok()) {
    message = "Failed to create download resume metadata: " + opened.message;
    return false;
  }
  fs::File file = std::move(opened.value);
  const std::string text = resume_metadata_text(plan_.url, validator, decision_.total);
  if (!file.write(std::string_view(text)) || !file.close()) {
    message = "Failed to write download resume metadata: " + file.error();
    file.close();
    remove_quietly(temporary);
    return false;
  }
  std::string error;
  if (!fs::replace_file(path_text(temporary), path_text(plan_.metadata_path), error)) {
    message = "Failed to install download resume metadata: " + error;
    remove_quietly(temporary);
    return false;
  }
  return true;
}

// A null `message` lets finish ignore the failure text; an absent file counts as removed.
bool ResponseEngine::remove_metadata(std::string* message) {
  std::error_code error;
  std::filesystem::remove(plan_.metadata_path, error);
  if (error && error != std::errc::no_such_file_or_directory) {
    if (message) *message = "Failed to remove download resume metadata: " + error.message();
    return false;
  }
  return true;
}

int ResponseEngine::on_data(std::span<const std::byte> bytes) {
  try {
    if (!head_received_) {
      record(ErrorCode::TransportError, "HTTP transport delivered data before a response");
      return 1;
    }
    if (rejected_ || complete_ || error_ != ErrorCode::None) return 1;
    if (head_only_) return 0;
    if (to_file_) {
      if (destination_.write(bytes)) {
        signals_.bytes_received.fetch_add(bytes.size());
        return 0;
      }
      const std::string& text = destination_.error();
      record(ErrorCode::FileError, text.empty() ? std::string("Failed to write download destination")
                                                : "Failed to write download destination: " + text);
      return 1;
    }
    // Subtracting from the limit avoids overflow in the sum, and the first test keeps the
    // subtraction from wrapping. With a limit of 10 and 7 bytes held, 4 more are refused because 7
    // > 6.
    if (bytes.size() > body_limit_ || body_.size() > body_limit_ - bytes.size()) {
      record(ErrorCode::TooLarge, "Response body exceeded the configured limit");
      return 1;
    }
    body_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    signals_.bytes_received.fetch_add(bytes.size());
    return 0;
  } catch (const std::exception& error) {
    record(ErrorCode::TransportError, error.what());
  } catch (...) {
    record(ErrorCode::TransportError, "HTTP data callback failed");
  }
  return 1;
}

// The order of the branches matters. Rejected and complete come before the transport's error,
// which may only reflect the 1 that on_response returned. On failures the metadata is left as it
// is, so a later attempt can resume from the bytes written.
FinishedAttempt ResponseEngine::finish(const TransportResult& transport) {
  // Closing comes first because it can fail, and that must be recorded before the outcome is
  // chosen.
  if (destination_.is_open() && !destination_.close()) {
    record(ErrorCode::FileError, "Failed to close download destination: " + destination_.error());
  }
  FinishedAttempt done;
  Result& result = done.result;
  if (rejected_) {
    result.error = ErrorCode::TransportError;
    result.message = decision_.message;
    result.status = status_;
    done.retry_without_resume = true;
  } else if (complete_) {
    remove_metadata(nullptr);
    // The 416 becomes 200 because the file on disk is already whole.
    result.status = 200;
  } else if (error_ != ErrorCode::None) {
    result.error = error_;
    result.message = message_;
    result.status = status_;
  } else if (transport.error != ErrorCode::None) {
    result.error = transport.error;
    result.message = transport.message;
    result.status = status_;
  } else if (!head_received_) {
    result.error = ErrorCode::TransportError;
    result.message = "HTTP transport completed without a response";
    return done;
  } else {
    // A finished download has nothing left to resume, so its metadata goes.
    if (to_file_ && plan_.managed) remove_metadata(nullptr);
    result.status = status_;
  }
  result.headers = headers_;
  // The body is moved out, so a second call would not return it again.
  result.body = std::move(body_);
  return done;
}

}  // namespace skellan::http::detail
