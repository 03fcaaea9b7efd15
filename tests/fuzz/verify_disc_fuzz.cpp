// Feeds arbitrary bytes to the disc check as an image file: the probe, then
// a full verification against a table whose release matches whatever header
// the bytes carry, so the digest loop runs over every container the layer
// accepts. Nothing may read outside its buffers, loop forever or crash.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "qstl/verify/disc_check.h"

namespace {

const std::string& scratch_path() {
  static const std::string path =
      "/tmp/qstl-verify-disc-fuzz-" + std::to_string(static_cast<long>(getpid())) + ".bin";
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
  if (!write_input(data, size)) return 0;
  const std::string& path = scratch_path();
  qstl::disc::probe_image(path);

  // A release named after the header bytes 0-7 (id, disc, version), so the
  // verification goes past the match into the digest loop.
  char id[7] = {};
  for (size_t i = 0; i < 6 && i < size; ++i) id[i] = static_cast<char>(data[i]);
  qstl::disc::Release release{std::string_view(id), size > 6 ? data[6] : uint8_t{0},
                              size > 7 ? data[7] : uint8_t{0}, {}};
  const std::string_view no_ids[1] = {"ZTKP99"};
  const qstl::disc::Reference reference{{&release, 1}, no_ids};
  qstl::disc::Progress progress;
  qstl::disc::verify_file(path, reference, &progress);
  std::remove(path.c_str());
  return 0;
}
