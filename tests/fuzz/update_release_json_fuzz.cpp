// Fuzz target: the release feed's body comes from the network. Reading it
// never throws out of the check, and every outcome is one of its three.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "skellan/update/release_check.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace skellan::update;
  skellan::http::Result response;
  response.status = 200;
  response.body.assign(reinterpret_cast<const char*>(data), size);
  for (bool list : {false, true}) {
    const Result result = interpret_response(response, "0.1.0-rc.1", list);
    check(result.status == Status::up_to_date || result.status == Status::update_available ||
          result.status == Status::failed);
    check(!result.message.empty());
  }
  return 0;
}
