// File: skellan/http/response_engine.h
//
// What the client does with a response: the header helpers, the download
// plan with its resume metadata ("<file>.skellan-resume.json"), the judgement
// of a response head for a download, and the per-attempt engine that keeps
// the body in memory or writes it to the file and publishes progress.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "skellan/fs/fs.h"
#include "skellan/http/transport.h"

namespace skellan::http::detail {

// Header helpers. Names compare ASCII case-insensitively; the first match wins.
const std::string* find_header(const std::vector<Header>& headers, std::string_view name);
std::string_view trim_header_value(std::string_view value);
bool has_header_value(const std::vector<Header>& headers, std::string_view name,
                      std::string_view value);
std::optional<uint64_t> parse_decimal(std::string_view text);
std::optional<uint64_t> content_length(const std::vector<Header>& headers);
bool has_identity_encoding(const std::vector<Header>& headers);
bool is_strong_etag(std::string_view value);
struct Validator {
  std::string header;  // "ETag" or "Last-Modified"
  std::string value;
};
std::optional<Validator> response_validator(const std::vector<Header>& headers);

struct ContentRange {
  std::optional<uint64_t> first;
  std::optional<uint64_t> last;
  std::optional<uint64_t> complete_length;
};
std::optional<ContentRange> parse_content_range(std::string_view text);

struct DownloadPlan {
  std::filesystem::path path;
  std::filesystem::path metadata_path;
  std::string url;
  std::string validator_header;
  std::string validator_value;
  std::optional<uint64_t> expected_size;
  uint64_t existing_size = 0;
  bool managed = false;
  bool can_resume = false;
  std::string error;
};

std::filesystem::path metadata_path_for(const std::filesystem::path& path);
DownloadPlan make_download_plan(const Request& request);
// Reads the metadata into the plan; true when the file may be resumed.
bool read_resume_metadata(std::string_view text, DownloadPlan& plan);
// The metadata text: sorted keys, two-space indent, one line feed at the end.
std::string resume_metadata_text(std::string_view url, const Validator& validator,
                                 std::optional<uint64_t> total);
std::vector<Header> build_transport_headers(const Request& request, const DownloadPlan& plan,
                                            bool resume);

enum class DecisionKind : int32_t { InMemory = 0, Fresh = 1, Resume = 2, AlreadyComplete = 3, Rejected = 4 };

struct DownloadDecision {
  DecisionKind kind = DecisionKind::InMemory;
  std::optional<uint64_t> total;
  std::string message;
};

DownloadDecision decide_download(const DownloadPlan& plan, int32_t status,
                                 const std::vector<Header>& headers, bool resuming);

struct FinishedAttempt {
  Result result;
  bool retry_without_resume = false;
};

class ResponseEngine final : public TransportObserver {
 public:
  ResponseEngine(const Request& request, const DownloadPlan& plan, bool resuming,
                 skellan::detail::TaskSignals& signals);
  ~ResponseEngine() override;

  int on_response(int32_t status, std::vector<Header> headers) override;
  int on_data(std::span<const std::byte> bytes) override;
  FinishedAttempt finish(const TransportResult& transport);

 private:
  int handle_response(int32_t status, std::vector<Header> headers);
  bool open_destination(std::string& message);
  bool write_metadata(const Validator& validator, std::string& message);
  bool remove_metadata(std::string* message);
  void record(ErrorCode code, std::string message);

  const DownloadPlan& plan_;
  uint64_t body_limit_;
  bool resuming_;
  bool head_only_;
  bool to_file_;
  skellan::detail::TaskSignals& signals_;
  int32_t status_ = 0;
  std::vector<Header> headers_;
  std::string body_;
  DownloadDecision decision_;
  fs::File destination_;
  ErrorCode error_ = ErrorCode::None;
  std::string message_;
  bool head_received_ = false;
  bool rejected_ = false;
  bool complete_ = false;
};

}  // namespace skellan::http::detail
