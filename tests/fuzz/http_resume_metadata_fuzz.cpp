// Fuzz target: resume metadata lies on disk beside a download and can hold
// anything. An accepted file names a validator the client can send back,
// and the metadata the client writes for it is accepted again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "skellan/http/response_engine.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skellan::http::detail;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DownloadPlan plan;
  plan.url = "https://example.test/file";
  plan.existing_size = 1000;
  if (!read_resume_metadata(text, plan)) return 0;
  check(plan.validator_header == "ETag" || plan.validator_header == "Last-Modified");
  check(!plan.validator_value.empty());
  check(plan.validator_header != "ETag" || is_strong_etag(plan.validator_value));
  check(!plan.expected_size || *plan.expected_size >= plan.existing_size);
  const std::string again =
      resume_metadata_text(plan.url, {plan.validator_header, plan.validator_value}, plan.expected_size);
  DownloadPlan reread;
  reread.url = plan.url;
  reread.existing_size = plan.existing_size;
  check(read_resume_metadata(again, reread));
  check(reread.validator_value == plan.validator_value && reread.expected_size == plan.expected_size);
  return 0;
}
