// The build identity over the generated options text.
#include "qstl/session/build_identity.h"

#include <atomic>
#include <mutex>

#include "qstl/sha256.h"
#include "qstl_build_options.h"

namespace qstl::session {

namespace {

// Hashes the generated options text into a 32-byte identity on first request and hands out copies
// after that. The hash covers a version tag, a fixed block, the text's length and the text. The
// counter shows how often the hash was computed.
std::once_flag g_once;
std::array<std::uint8_t, 32> g_identity{};
std::atomic<std::uint32_t> g_computations{0};

void compute() {
  static constexpr char kTag[] = "qstl-build-v1";
  const std::string_view text = build_options_text();
  const std::uint8_t file_digest[32] = {};
  const auto length = static_cast<std::uint32_t>(text.size());
  // Lowest byte first on any host, so 300 becomes 2C 01 00 00 and the digest does not depend on
  // byte order.
  const std::uint8_t length_bytes[4] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                        static_cast<std::uint8_t>(length >> 16),
                                        static_cast<std::uint8_t>(length >> 24)};
  Sha256 sha;
  sha.update(kTag, sizeof kTag - 1);
  sha.update(file_digest, sizeof file_digest);
  sha.update(length_bytes, sizeof length_bytes);
  sha.update(text.data(), text.size());
  sha.finish(g_identity.data());
  g_computations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::string_view build_options_text() { return std::string_view(kBuildOptionsText, sizeof kBuildOptionsText - 1); }

void build_identity(std::array<std::uint8_t, 32>& out) {
  // Callers that arrive during the first computation wait here, so the copy below reads a finished
  // digest.
  std::call_once(g_once, compute);
  out = g_identity;
}

std::uint32_t build_identity_computations() { return g_computations.load(std::memory_order_relaxed); }

}  // namespace qstl::session
