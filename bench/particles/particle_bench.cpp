// The particle system's frame, calculated and drawn into a command
// stream, beside a plain loop of the same vector math over flat arrays in
// the same run: one emitter of 1,000 particles and 100 emitters of 10.
//
//   particle_bench [frames]   (default 500)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Quarto/QPA/QPAEmitter.h"
#include "support/qpa_writer.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/display_list.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace test_support;

double micros(Clock::time_point since) {
  return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

// A billboard effect with random velocities, gravity and an alpha fade:
// `rate` particles a frame living `lifetime` frames.
QpaBytes effect(float rate, std::int16_t lifetime) {
  QpaEmitter e;
  e.flags = 0;  // cube volume
  e.rate = rate;
  e.lifetime = lifetime;
  e.vel_random = 4;
  e.air = 0.98f;
  QpaExtraShape x;
  x.flags = 1u << 16;
  x.alpha_out_start = 0.5f;
  x.alpha_out = 0.0f;
  QpaField gravity;
  gravity.magnitude = 0.1f;
  return qpa_container({{1, {qpa_emitter(e), qpa_base_shape(), qpa_extra_shape(x), qpa_field(gravity)}}});
}

struct Result {
  double calc, draw;
  std::uint32_t particles, bytes;
};

// Fills the manager, runs it to a steady population, then times calculation and drawing separately
// and returns their means per frame.
Result runSystem(std::uint32_t emitters, float rate, std::int16_t lifetime, int frames,
                 std::vector<std::uint8_t>& stream) {
  // The resource manager gets a pointer into file and the particle manager a pointer to the
  // resource manager. Destruction runs in reverse order of declaration, so each outlives its user.
  QpaBytes file = effect(rate, lifetime);
  QPAResourceManager resources(file.data(), static_cast<std::uint32_t>(file.size()), nullptr);
  QPAEmitterManager manager(2000, emitters, nullptr, 1, 1);
  manager.registerResourceManager(&resources, 0);
  for (std::uint32_t i = 0; i < emitters; ++i) {
    const float at[3] = {static_cast<float>(i), 0, 0};
    manager.createEmitter(at, 1, 0, 0, nullptr, nullptr);
  }
  Mtx view, projection;
  vesper::mtx::identity(view);
  vesper::mtx::identity(projection);
  view[2][3] = -500.0f;
  // After one lifetime, deaths balance births. At 50 a frame living 20 frames that is 1,000
  // particles, and 40 frames are run before timing starts.
  for (int f = 0; f < lifetime * 2; ++f) manager.calc();  // steady state
  // The 2000 is the pool size passed to the manager above; the two must change together.
  Result r{0, 0, 2000 - manager.getFreeParticleCount(), 0};
  for (int f = 0; f < frames; ++f) {
    const auto t0 = Clock::now();
    manager.calc();
    r.calc += micros(t0);
    const auto t1 = Clock::now();
    // Each frame records from the start of the buffer again, so the byte count returned is that of
    // the last frame, not a total.
    vesper::vx::begin_display_list(stream.data(), static_cast<std::uint32_t>(stream.size()));
    manager.draw(view, projection, 0);
    r.bytes = vesper::vx::end_display_list();
    r.draw += micros(t1);
  }
  r.calc /= frames;
  r.draw /= frames;
  return r;
}

// The same motion and per-particle matrix over flat arrays: velocity
// damped plus gravity, position moved, a camera-space billboard matrix and
// the 32-byte quad list written out.
double runPlain(std::uint32_t count, int frames, std::vector<std::uint8_t>& stream) {
  // Positions start at zero, while the velocities below vary with the index so that the particles
  // do not all move alike.
  std::vector<float> px(count), py(count), pz(count), vx(count), vy(count), vz(count), alpha(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    vx[i] = static_cast<float>(i % 7) * 0.3f;
    vy[i] = static_cast<float>(i % 5) * 0.2f;
    vz[i] = static_cast<float>(i % 3) * 0.1f;
    alpha[i] = 1.0f;
  }
  Mtx view;
  vesper::mtx::identity(view);
  view[2][3] = -500.0f;
  double total = 0;
  // The volatile read and write after each frame make the output buffer count as used, so the
  // compiler cannot drop the work.
  volatile std::uint8_t sink = 0;
  for (int f = 0; f < frames; ++f) {
    const auto t0 = Clock::now();
    // A particle writes 12 floats and 32 filler bytes, 80 in all, with no bounds check. The stream
    // must hold count * 80 bytes: 1,000 particles take 80,000 of main's 1,048,576.
    std::uint8_t* out = stream.data();
    for (std::uint32_t i = 0; i < count; ++i) {
      vx[i] *= 0.98f;
      // Damping and gravity balance where 0.02 * v = -0.1, so the fall settles towards -5 units a
      // frame.
      vy[i] = vy[i] * 0.98f - 0.1f;
      vz[i] *= 0.98f;
      px[i] += vx[i];
      py[i] += vy[i];
      pz[i] += vz[i];
      alpha[i] = alpha[i] > 0.01f ? alpha[i] - 0.01f : 1.0f;
      // The rotation part stays identity and only the camera-space position is filled in, which
      // keeps the quad facing the camera. A particle at (1, 2, 3) lands at (1, 2, -497).
      float m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
      const float p[3] = {px[i], py[i], pz[i]};
      float c[3];
      for (int r = 0; r < 3; ++r) c[r] = view[r][0] * p[0] + view[r][1] * p[1] + view[r][2] * p[2] + view[r][3];
      m[3] = c[0];
      m[7] = c[1];
      m[11] = c[2];
      for (float v : m) {
        std::uint32_t bits;
        // Copying the bits and shifting them out writes the high byte first on any host: 1.0f is
        // 0x3F800000 and gives 3F 80 00 00.
        __builtin_memcpy(&bits, &v, 4);
        *out++ = static_cast<std::uint8_t>(bits >> 24);
        *out++ = static_cast<std::uint8_t>(bits >> 16);
        *out++ = static_cast<std::uint8_t>(bits >> 8);
        *out++ = static_cast<std::uint8_t>(bits);
      }
      for (int k = 0; k < 32; ++k) *out++ = static_cast<std::uint8_t>(k);
    }
    total += micros(t0);
    sink = sink + stream[static_cast<std::size_t>(f) % 64];
  }
  return total / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 500;
  std::vector<std::uint8_t> stream(1 << 20);
  std::printf("%-16s %9s %12s %12s %12s %14s %14s\n", "case", "particles", "calc us/f", "draw us/f", "total us/f",
              "bytes/particle", "plain us/f");
  struct Case {
    const char* name;
    std::uint32_t emitters;
    float rate;
    std::int16_t lifetime;
  };
  // Both cases settle at about 1,000 particles, 1 * 50 * 20 and 100 * 1 * 10, so their difference
  // shows the cost of having more emitters.
  for (const Case& c : {Case{"1 x 1000", 1, 50.0f, 20}, Case{"100 x 10", 100, 1.0f, 10}}) {
    const Result r = runSystem(c.emitters, c.rate, c.lifetime, frames, stream);
    // The plain loop takes the measured population, so both columns cover the same number of
    // particles.
    const double plain = runPlain(r.particles, frames, stream);
    std::printf("%-16s %9u %12.1f %12.1f %12.1f %14.1f %14.1f\n", c.name, r.particles, r.calc, r.draw,
                r.calc + r.draw, r.particles ? static_cast<double>(r.bytes) / r.particles : 0.0, plain);
  }
  return 0;
}
