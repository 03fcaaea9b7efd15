// File: skellan/http/download_plan.cpp
//
// The download plan of one request, its resume metadata, and the judgement
// of a response head for a download.
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "skellan/http/response_engine.h"

namespace skellan::http::detail {
namespace {

constexpr std::string_view kMetadataSuffix = ".skellan-resume.json";
// Metadata is a few hundred bytes; anything far larger is not ours.
constexpr std::streamsize kMaxMetadataBytes = 64 * 1024;

// Asks for one byte past the limit so that an oversized file shows in the count: 65536 bytes are
// accepted, 65537 refused. A shorter file sets the stream's fail bit, so success is judged by
// gcount. `out` is meaningful only after a true return.
bool read_small_file(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(static_cast<size_t>(kMaxMetadataBytes) + 1, '\0');
  in.read(out.data(), kMaxMetadataBytes + 1);
  const std::streamsize got = in.gcount();
  if (got > kMaxMetadataBytes) return false;
  out.resize(static_cast<size_t>(got));
  return true;
}

DownloadDecision fresh(const std::vector<Header>& headers) {
  return {DecisionKind::Fresh, content_length(headers), {}};
}

DownloadDecision rejected(std::string message) {
  return {DecisionKind::Rejected, std::nullopt, std::move(message)};
}

// A response without the header counts as unchanged; only a present value that differs is a
// change.
bool validator_changed(const DownloadPlan& plan, const std::vector<Header>& headers) {
  if (plan.validator_header.empty()) return false;
  const std::string* value = find_header(headers, plan.validator_header);
  return value != nullptr && trim_header_value(*value) != plan.validator_value;
}

}  // namespace

std::filesystem::path metadata_path_for(const std::filesystem::path& path) {
  std::filesystem::path metadata = path;
  metadata += std::string(kMetadataSuffix);
  return metadata;
}

// Sets can_resume only in its last step, once the request is managed, the file has bytes and its
// metadata is accepted. A missing file is an ordinary first download; other failures to inspect it
// go into plan.error.
DownloadPlan make_download_plan(const Request& request) {
  DownloadPlan plan;
  plan.path = request.download_path;
  plan.url = request.url;
  if (request.download_path.empty()) return plan;
  plan.metadata_path = metadata_path_for(request.download_path);
  const std::string* encoding = find_header(request.headers, "Accept-Encoding");
  // A caller's own Range or If-Range would clash with those added for a resume, and an encoded
  // body would make the file's size useless as an offset.
  plan.managed = request.method == Method::Get && find_header(request.headers, "Range") == nullptr &&
                 find_header(request.headers, "If-Range") == nullptr &&
                 (encoding == nullptr || *encoding == "identity");
  if (!plan.managed) return plan;
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(plan.path, error);
  if (error) {
    if (error == std::errc::no_such_file_or_directory) return plan;
    plan.error = "Failed to inspect download destination: " + error.message();
    return plan;
  }
  plan.existing_size = size;
  if (size == 0) return plan;
  std::string text;
  if (read_small_file(plan.metadata_path, text)) plan.can_resume = read_resume_metadata(text, plan);
  return plan;
}

// plan.url and plan.existing_size must be set first, since the text is checked against both. A
// refusal only costs the resume.
bool read_resume_metadata(std::string_view text, DownloadPlan& plan) {
  // With exceptions off, malformed text gives a discarded value. The type checks below must
  // precede each get_ref, which throws on another type.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return false;
  const auto version = json.find("version");
  if (version == json.end() || !version->is_number_integer() || version->get<int64_t>() != 1) return false;
  const auto url = json.find("url");
  if (url == json.end() || !url->is_string() || url->get_ref<const std::string&>() != plan.url) return false;
  const auto encoding = json.find("encoding");
  if (encoding == json.end() || !encoding->is_string() ||
      encoding->get_ref<const std::string&>() != "identity") {
    return false;
  }
  const auto validator = json.find("validator");
  if (validator == json.end() || !validator->is_object()) return false;
  const auto type = validator->find("type");
  const auto value = validator->find("value");
  if (type == validator->end() || !type->is_string() || value == validator->end() || !value->is_string()) {
    return false;
  }
  const std::string& type_text = type->get_ref<const std::string&>();
  const std::string& value_text = value->get_ref<const std::string&>();
  if (type_text == "etag") {
    if (!is_strong_etag(value_text)) return false;
    plan.validator_header = "ETag";
  } else if (type_text == "last-modified") {
    if (value_text.empty()) return false;
    plan.validator_header = "Last-Modified";
  } else {
    return false;
  }
  plan.validator_value = value_text;
  const auto expected = json.find("expectedSize");
  if (expected != json.end() && expected->is_number_unsigned()) {
    plan.expected_size = expected->get<uint64_t>();
    // A total below the bytes on disk, such as 1000 against 1200, cannot belong to this file, so
    // the fields set above are undone. Equal sizes pass, because a 416 answer can then confirm
    // completion.
    if (*plan.expected_size < plan.existing_size) {
      plan.validator_header.clear();
      plan.validator_value.clear();
      plan.expected_size.reset();
      return false;
    }
  }
  return true;
}

std::string resume_metadata_text(std::string_view url, const Validator& validator,
                                 std::optional<uint64_t> total) {
  nlohmann::json json = nlohmann::json::object();
  json["version"] = 1;
  json["url"] = std::string(url);
  json["encoding"] = "identity";
  json["validator"] = {{"type", validator.header == "ETag" ? "etag" : "last-modified"},
                       {"value", validator.value}};
  if (total) json["expectedSize"] = *total;
  // Replacement keeps dump from throwing on invalid UTF-8. A URL altered this way no longer
  // matches when read back, so that download does not resume.
  return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::vector<Header> build_transport_headers(const Request& request, const DownloadPlan& plan,
                                            bool resume) {
  std::vector<Header> headers = request.headers;
  if (plan.managed) {
    if (find_header(request.headers, "Accept-Encoding") == nullptr) {
      headers.push_back({"Accept-Encoding", "identity"});
    }
    // With 1000 bytes on disk this asks for bytes=1000-. If-Range makes the server send the whole
    // resource with 200 when the validator no longer matches, and decide_download treats that as
    // fresh.
    if (resume && plan.can_resume) {
      headers.push_back({"Range", "bytes=" + std::to_string(plan.existing_size) + "-"});
      headers.push_back({"If-Range", plan.validator_value});
    }
  }
  return headers;
}

DownloadDecision decide_download(const DownloadPlan& plan, int32_t status,
                                 const std::vector<Header>& headers, bool resuming) {
  if (plan.path.empty()) return {DecisionKind::InMemory, std::nullopt, {}};
  if (!plan.managed) return fresh(headers);
  // Same condition as in build_transport_headers, so a managed download accepts a 206 only when a
  // range was asked for.
  const bool resume = resuming && plan.can_resume;
  if (!resume && status == 206) {
    return rejected("Server returned a partial response without a resume request");
  }
  if (resume && status == 416) {
    if (validator_changed(plan, headers)) return rejected("Server changed the download validator during resume");
    const std::string* value = find_header(headers, "Content-Range");
    const auto range = value ? parse_content_range(*value) : std::nullopt;
    if (range && !range->first && !range->last && range->complete_length &&
        *range->complete_length == plan.existing_size &&
        (!plan.expected_size || *plan.expected_size == *range->complete_length)) {
      return {DecisionKind::AlreadyComplete, range->complete_length, {}};
    }
    return rejected("Server rejected the download resume range");
  }
  if (resume && status == 206) {
    if (!has_identity_encoding(headers)) return rejected("Server encoded a resumed response");
    const std::string* value = find_header(headers, "Content-Range");
    const auto range = value ? parse_content_range(*value) : std::nullopt;
    // Appending needs a range that starts exactly at the file's end. With 1000 bytes on disk,
    // bytes 1000-1999/2000 passes, 900-1999/2000 fails on its start, and 1000-2000/2000 fails
    // because positions are zero-based and the last must stay below the length.
    if (!range || !range->first || !range->last || *range->first != plan.existing_size ||
        (range->complete_length &&
         (*range->last >= *range->complete_length ||
          (plan.expected_size && *range->complete_length != *plan.expected_size)))) {
      return rejected("Server returned an invalid download resume range");
    }
    const auto length = content_length(headers);
    // Both ends are inclusive, so 1000-1999 needs a Content-Length of 1000; a missing or
    // unparsable length skips the check.
    if (length && (*length == 0 || *length != *range->last - *range->first + 1)) {
      return rejected("Server returned an inconsistent download resume length");
    }
    if (validator_changed(plan, headers)) return rejected("Server changed the download validator during resume");
    return {DecisionKind::Resume, range->complete_length, {}};
  }
  return fresh(headers);
}

}  // namespace skellan::http::detail
