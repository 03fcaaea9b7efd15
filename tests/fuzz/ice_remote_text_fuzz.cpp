// Arbitrary text handed to a live ICE agent as the remote description and
// as a remote candidate: accepted or refused, never a crash or a hang.
#include <cstdint>
#include <memory>
#include <string>

#include "qstl/net/nice_agent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::unique_ptr<qstl::net::NiceIceAgent> agent = [] {
    qstl::net::IceAgentConfig config;
    config.bind_address = "127.0.0.1";
    return qstl::net::NiceIceAgent::create(config, {});
  }();
  if (agent == nullptr) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)agent->set_remote_description(text);
  (void)agent->add_remote_candidate(text);
  return 0;
}
