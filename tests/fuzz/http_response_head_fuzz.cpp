// Fuzz target: response heads come from servers. The first line is read as
// a Content-Range value, the rest as a raw head; the range parser, the
// header helpers and the download judgement must agree with each other and
// never read out of bounds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "skellan/http/response_engine.h"
#include "skellan/web/headers.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skellan::http::detail;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view range_text = input.substr(0, newline);
  if (const auto range = parse_content_range(range_text)) {
    check(range->first.has_value() == range->last.has_value());
    check(!range->first || *range->last >= *range->first);
  }
  if (const auto number = parse_decimal(range_text)) {
    check(parse_decimal(std::to_string(*number)) == number);
  }
  std::vector<skellan::web::Header> headers;
  if (newline != std::string_view::npos) skellan::web::parse_raw_headers(input.substr(newline + 1), headers);
  const std::string trimmed(trim_header_value(range_text));
  check(trim_header_value(trimmed) == trimmed);
  if (const auto validator = response_validator(headers)) {
    check(!validator->value.empty());
    check(validator->header != "ETag" || is_strong_etag(validator->value));
  }
  has_identity_encoding(headers);
  content_length(headers);
  DownloadPlan plan;
  plan.path = "/nonexistent/fuzz";
  plan.managed = true;
  plan.can_resume = true;
  plan.existing_size = 100;
  plan.validator_header = "ETag";
  plan.validator_value = "\"v\"";
  for (int32_t status : {200, 206, 416}) {
    const DownloadDecision decision = decide_download(plan, status, headers, true);
    if (decision.kind == DecisionKind::Resume && decision.total) check(*decision.total > plan.existing_size);
    if (decision.kind == DecisionKind::AlreadyComplete) check(decision.total == plan.existing_size);
    check((decision.kind == DecisionKind::Rejected) == !decision.message.empty());
  }
  return 0;
}
