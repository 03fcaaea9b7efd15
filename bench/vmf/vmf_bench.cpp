// The movie picture decoder on a movie's worth of pictures: 300 frames of
// 608 x 448 (4:2:0, quality 85, every frame different), decoded into the
// tiled planes one after another on one core, then the same pictures
// decoded by libjpeg-turbo (floating-point inverse DCT, raw planes) in the
// same run. Prints pictures per second and the real-time factor at 30
// pictures a second for both.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "support/vmf_writer.h"
#include "sysVTU/VMFDecode.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 608, kHeight = 448;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void report(const char* what, int pictures, double elapsed) {
  const double rate = pictures / elapsed;
  std::printf("%-34s %8.1f pictures/s   real-time factor at 30 fps: %6.2f\n", what, rate, rate / 30.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
  std::vector<test_support::Bytes> jpegs, payloads;
  for (int i = 0; i < frames; ++i) {
    jpegs.push_back(test_support::encode_jpeg(test_support::gradient_picture(kWidth, kHeight, i), 85));
    payloads.push_back(test_support::strip_stuffing(jpegs.back()));
  }
  std::vector<std::uint8_t> y(VMFTiledPlaneBytes(kWidth, kHeight));
  std::vector<std::uint8_t> u(VMFTiledPlaneBytes(kWidth / 2, kHeight / 2)), v(u.size());
  std::uint64_t sum = 0;
  // One untimed pass warms the caches.
  for (const auto& p : payloads)
    if (VMFDecodePicture(p.data(), static_cast<std::uint32_t>(p.size()), y.data(), u.data(), v.data(), kWidth, kHeight) != 0)
      return 1;
  auto start = Clock::now();
  for (const auto& p : payloads) {
    VMFDecodePicture(p.data(), static_cast<std::uint32_t>(p.size()), y.data(), u.data(), v.data(), kWidth, kHeight);
    sum += y[1000] + u[500] + v[700];
  }
  const double ours = seconds(start);
  start = Clock::now();
  for (const auto& j : jpegs) {
    const test_support::PlanarPicture picture = test_support::decode_reference(j);
    sum += picture.y[1000];
  }
  const double theirs = seconds(start);
  std::printf("%d pictures of %d x %d (checksum %llu)\n", frames, kWidth, kHeight, static_cast<unsigned long long>(sum));
  report("VMF picture decoder:", frames, ours);
  report("libjpeg-turbo (float, raw planes):", frames, theirs);
  return 0;
}
