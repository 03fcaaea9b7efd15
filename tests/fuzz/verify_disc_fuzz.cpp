// Feeds arbitrary bytes to the disc check as an image file: the probe, then
// a full verification against a table whose release matches whatever
// logical header the layer finds, so the digest loop runs over every
// container the layer accepts. Nothing may read outside its buffers, loop
// forever or crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qstl/verify/disc_check.h"
#include "support/disc_container_writers.h"
#include "support/scratch_dir.h"

namespace {

constexpr uint64_t kMaxVerified = 64ull << 20;

const std::string& scratch_path() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() /
         ("qstl-verify-disc-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".bin"))
            .string();
    test_support::ScratchDir::remove_at_exit(p);
    return p;
  }();
  return path;
}

bool write_input(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(scratch_path().c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // WIA/RVZ header digests are recomputed for most inputs, as in the
  // container target, so that mutations get past them.
  std::vector<uint8_t> bytes(data, data + size);
  const bool wia = size >= 4 && (std::memcmp(data, "WIA\1", 4) == 0 || std::memcmp(data, "RVZ\1", 4) == 0);
  if (wia && (data[size - 1] & 1) == 0) test_support::reseal_wia(bytes);
  if (!write_input(bytes.data(), bytes.size())) return 0;
  const std::string& path = scratch_path();
  qstl::disc::probe_image(path);

  // A release named after the logical header's id, disc number and version
  // (as the layer presents it, whatever the container), so the
  // verification goes past the match into the digest loop.
  const qstl::disc::Reference none{};
  const qstl::disc::DiscCheck header = qstl::disc::check_file(path, none);
  // Big logical sizes read for long without reaching new code.
  if (header.game_id.empty() || header.disc_size > kMaxVerified) {
    std::remove(path.c_str());
    return 0;
  }
  qstl::disc::Release release{header.game_id, header.disc_number, header.version, {}};
  const std::string_view no_ids[1] = {"ZTKP99"};
  const qstl::disc::Reference reference{{&release, 1}, no_ids};
  qstl::disc::Progress progress;
  qstl::disc::verify_file(path, reference, &progress);
  std::remove(path.c_str());
  return 0;
}
