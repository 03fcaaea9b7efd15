// A scripted scene: a sequence file with embedded function values moves a
// recording actor and camera for 120 frames; the positions they receive
// are checked against values computed here from the evaluation rules.
#include <gtest/gtest.h>

#include <cmath>

#include "QStudioStageFakes.h"

namespace {

using test_support::FvbRange;
using test_support::StbSequence;
using test_support::stb_command;
using test_support::stb_command_float;
using test_support::stb_command_name;
using test_support::stb_command_word;
using test_support::stb_object;

// Straight lines between the points (T[k], V[k]), with the end values held outside them. With the
// test's points, t = 3 lies half way from 10 to -5 and gives 2.5. T must be ascending and not
// empty.
double linearPairs(const std::vector<double>& T, const std::vector<double>& V, double t) {
  if (t < T.front()) return V.front();
  for (std::size_t k = 1; k < T.size(); ++k) {
    if (t < T[k]) return V[k - 1] + (V[k] - V[k - 1]) * (t - T[k - 1]) / (T[k] - T[k - 1]);
  }
  return V.back();
}

// Each key is time, value and slope. The slopes are per second, so they are multiplied by the
// distance d in seconds and not by the fraction u. For the test's first two keys at t = 1, u is
// 0.5 and the result is 0.5 + 1.5 + 0 - 0.25 = 1.75.
double hermiteKeys(const std::vector<std::array<double, 3>>& keys, double t) {
  if (t < keys.front()[0]) return keys.front()[1];
  for (std::size_t k = 1; k < keys.size(); ++k) {
    if (t < keys[k][0]) {
      const auto& a = keys[k - 1];
      const auto& b = keys[k];
      const double u = (t - a[0]) / (b[0] - a[0]);
      const double d = t - a[0];
      return a[1] * (1 - (3 * u * u - 2 * u * u * u)) + b[1] * (3 * u * u - 2 * u * u * u) +
             a[2] * d * (u - 1) * (u - 1) + b[2] * d * u * (u - 1);
    }
  }
  return keys.back()[1];
}

// Samples lie step seconds apart, starting at 0. At t = 0.75 with step 0.5, s is 1.5 and the
// result lies half way between v[1] and v[2]. The test against the last index comes before the
// lookup, so v[i + 1] is always inside the list.
double sampledList(const std::vector<double>& v, double step, double t) {
  const double s = t / step;
  if (s < 0) return v.front();
  if (s >= v.size() - 1.0) return v.back();
  const auto i = static_cast<std::size_t>(std::floor(s));
  return v[i] + (s - i) * (v[i + 1] - v[i]);
}

TEST(QStudioSceneTest, ActorAndCameraFollowTheirFunctionValuesFor120Frames) {
  const std::vector<double> T{0, 2, 4}, V{0, 10, -5};
  const std::vector<std::array<double, 3>> keys{{{0, 1, 0}}, {{2, 3, 1}}, {{4, 0, -2}}};
  const std::vector<double> samples{0, 1, 4, 9, 16, 25, 36, 49, 64};
  std::vector<float> pairs, hermite, listSamples(samples.begin(), samples.end());
  for (std::size_t j = 0; j < T.size(); ++j) pairs.insert(pairs.end(), {float(T[j]), float(V[j])});
  for (const auto& k : keys) hermite.insert(hermite.end(), {float(k[0]), float(k[1]), float(k[2])});
  // The order matters: commands name a function value either by its identifier or by its place in
  // this list, counted from 0. The composite cx adds up x, z and its own 0.5.
  const std::vector<std::uint8_t> fvb = test_support::write_fvb({
      test_support::fvb_list_parameter("x", pairs, FvbRange{true, 0, 4, -1, 1, -1, -1, 1}),
      test_support::fvb_hermite("y", 3, hermite, FvbRange{true, 0, 4, -1, 1}),
      test_support::fvb_constant("z", 7),
      test_support::fvb_composite("cx", 4, 0, 0.5f, {}, {"x", "z"}),
      test_support::fvb_list("tx", 0.5f, listSamples, FvbRange{true, 0, 100, -1, 0, -1, -1, 1}),
  });
  StbSequence actor;
  // Operation 16 takes a function value by name and 18 by index, so word 1 is "y". Operation 2 is
  // a constant and 3 a rate per second: 45 turns the actor by 45 degrees each second.
  actor.paragraphs({stb_command_name(9, 16, "x"), stb_command_word(10, 18, 1), stb_command_float(11, 2, 3.5f),
                    stb_command_float(14, 3, 45.0f)});
  actor.wait(120).end();
  StbSequence camera;
  // The last command sets all three target components at once by index: 3 is cx, 4 is tx and 2 is
  // z.
  camera.paragraphs({stb_command_name(21, 16, "cx"), stb_command_float(22, 2, 5), stb_command_float(23, 3, -1),
                     stb_command(28, 18, {0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2})});
  camera.wait(120).end();

  studio_test::RecordingActor hero;
  studio_test::RecordingCamera cam;
  studio_test::RecordingSystem system;
  system.objects = {{"hero", &hero}, {"cam", &cam}};
  studio_test::Scene scene(&system);
  const float origin[3] = {10, 0, -4};
  scene.control.setTransformOnSet(origin, 90);
  scene.control.setTransformOnGet(origin, 90);
  scene.control.mTransformOnSet = scene.control.mTransformOnGet = true;
  ASSERT_TRUE(scene.parse({test_support::stb_function_values(fvb), stb_object("QACT", "hero", actor),
                           stb_object("QCMR", "cam", camera), stb_object("QLIT", "lamp", StbSequence().end())}));
  // The lamp is not among the system's objects, and RecordingSystem answers 2 for a missing name.
  ASSERT_EQ(scene.control.getObjectCount(), 2u);  // the scene skips the light
  EXPECT_EQ(scene.control.mFunctionValues.getObjectCount(), 5u);

  int frames = 0;
  while (scene.control.advance(1)) ++frames;
  EXPECT_EQ(frames, 119);  // the 120th advance ends both sequences
  // The advance that returns false still delivers its values, so there is one more commit than
  // frames counted.
  ASSERT_EQ(hero.translations.size(), 120u);
  ASSERT_EQ(cam.positions.size(), 120u);
  EXPECT_EQ(hero.flags & QStage::kFlagDriven, 0u);

  // The step must be the same float widened to double that Scene gives the control; 1.0 / 30 would
  // be a slightly different time.
  const double spf = static_cast<double>(1.0f / 30.0f);
  const double c = std::cos(M_PI / 2), s = std::sin(M_PI / 2);
  // The scene's placement is a turn about y followed by a move. At 90 degrees a point (x, y, z)
  // goes to (z + 10, y, -x - 4).
  auto world = [&](double x, double y, double z) {
    return std::array<double, 3>{c * x + s * z + 10, y, -s * x + c * z - 4};
  };
  // Time moves on before the values are read, so record k - 1 belongs to time k × spf. The float
  // step is a little over 1/30, which puts frame 120 just past 4 seconds, where all the curves
  // hold their last value.
  for (int k = 1; k <= 120; ++k) {
    const double t = k * spf;
    const double cx = linearPairs(T, V, t) + 7 + 0.5;
    const auto p = world(linearPairs(T, V, t), hermiteKeys(keys, t), 3.5);
    const QStage::TVec3& got = hero.translations[k - 1];
    EXPECT_NEAR(got.x, p[0], 1e-4) << "frame " << k;
    EXPECT_NEAR(got.y, p[1], 1e-4) << "frame " << k;
    EXPECT_NEAR(got.z, p[2], 1e-4) << "frame " << k;
    // The scene's 90 degrees are simply added to the actor's own y rotation.
    EXPECT_NEAR(hero.rotations[k - 1].y, static_cast<float>(t * 45) + 90, 1e-4) << "frame " << k;
    // No command touches this angle, so the actor keeps the 10 it started with, although the scene
    // is turned.
    EXPECT_NEAR(hero.rotations[k - 1].x, 10, 1e-5);
    const auto cp = world(cx, 5, -t);
    EXPECT_NEAR(cam.positions[k - 1].x, cp[0], 1e-4) << "frame " << k;
    EXPECT_NEAR(cam.positions[k - 1].y, cp[1], 1e-4) << "frame " << k;
    EXPECT_NEAR(cam.positions[k - 1].z, cp[2], 1e-4) << "frame " << k;
    const auto ct = world(cx, sampledList(samples, 0.5, t), 7);
    EXPECT_NEAR(cam.targets[k - 1].x, ct[0], 1e-4) << "frame " << k;
    EXPECT_NEAR(cam.targets[k - 1].y, ct[1], 1e-4) << "frame " << k;
    EXPECT_NEAR(cam.targets[k - 1].z, ct[2], 1e-4) << "frame " << k;
  }
}

}  // namespace
