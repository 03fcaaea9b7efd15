// Light, ambient-light and fog stage adaptors on recording scene objects.
#include <gtest/gtest.h>

#include <cmath>

#include "QStudioStageFakes.h"

namespace {

using test_support::StbSequence;
using test_support::stb_command;
using test_support::stb_command_float;
using test_support::stb_command_word;
using test_support::stb_object;

// Stands in for a scene light. The setters overwrite one stored value each, so a test reads the
// last one written, while setLightType appends and so also shows the order and number of calls.
struct Light : QStage::TLight {
  std::uint32_t getFlags() const override { return flags; }
  void setFlags(std::uint32_t f) override { flags = f; }
  void setLightType(std::int32_t t) override { types.push_back(t); }
  void getPosition(QStage::TVec3* v) const override { *v = position; }
  void setPosition(const QStage::TVec3& v) override { position = v; }
  void getColour(QStage::TColour* c) const override { *c = colour; }
  void setColour(const QStage::TColour& c) override { colour = c; }
  void getDirection(QStage::TVec3* v) const override { *v = direction; }
  void setDirection(const QStage::TVec3& v) override { direction = v; }
  std::uint32_t flags = 0;
  std::vector<std::int32_t> types;
  QStage::TVec3 position{1, 2, 3};
  QStage::TVec3 direction{0, 0, 1};
  // Blue starts at 30 and no command in the test touches it, so it must come back unchanged when
  // red and green are set.
  QStage::TColour colour{10, 20, 30, 255};
};

struct Fog : QStage::TFog {
  float getStartDistance() const override { return start; }
  void setStartDistance(float d) override { start = d; }
  float getEndDistance() const override { return end; }
  void setEndDistance(float d) override { end = d; }
  void getColour(QStage::TColour* c) const override { *c = colour; }
  void setColour(const QStage::TColour& c) override { colour = c; }
  void commit() override { ++commits; }
  float start = 5, end = 50;
  QStage::TColour colour{1, 2, 3, 4};
  // Counts calls only; the test asks for at least one and leaves the exact number open.
  int commits = 0;
};

struct Ambient : QStage::TAmbientLight {
  void getColour(QStage::TColour* c) const override { *c = colour; }
  void setColour(const QStage::TColour& c) override { colour = c; }
  QStage::TColour colour{9, 9, 9, 9};
};

TEST(QStudioStageLightTest, LightCommandsDirectionModesAndTypes) {
  Light lamp;
  Fog fog;
  Ambient ambient;
  studio_test::RecordingSystem system;
  system.objects = {{"lamp", &lamp}, {"fog", &fog}, {"amb", &ambient}};
  studio_test::Scene scene(&system);
  StbSequence light;
  // 769 and 771 arrive at the light as types 1 and 3, which is the value less 768; 772 would be 4
  // and is dropped. Colour values 300 and -4 are out of range and end up as 255 and 0.
  light.paragraphs({stb_command_word(55, 2, 769), stb_command_word(55, 2, 772), stb_command_word(55, 2, 771),
                    stb_command_word(54, 2, 1), stb_command_float(29, 2, 300), stb_command_float(30, 2, -4)});
  light.wait(1);
  // Target and angles in the same frame: the angles come later and win.
  light.paragraphs({stb_command(28, 2, {0x40, 0xA0, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0}),
                    stb_command_float(35, 2, 90), stb_command_float(36, 2, 0)});
  light.wait(1);
  // The twelve bytes are three big-endian floats: 0x40A00000, 0x40000000 and 0x40400000, or 5, 2
  // and 3. With no angles after it this time, the target decides the direction.
  light.paragraphs({stb_command(28, 2, {0x40, 0xA0, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0}),
                    stb_command_word(54, 2, 0)});
  light.wait(1).end();
  StbSequence fogSequence;
  // Both commands reach the start distance: first 7 alone, then the pair 0x41200000 and
  // 0x42C80000, which is 10 and 100.
  fogSequence.paragraphs({stb_command_float(43, 2, 7), stb_command(45, 2, {0x41, 0x20, 0, 0, 0x42, 0xC8, 0, 0})});
  fogSequence.wait(1).end();
  ASSERT_TRUE(scene.parse({stb_object("QLIT", "lamp", light), stb_object("QFOG", "fog", fogSequence),
                           stb_object("QABL", "amb", StbSequence().paragraphs({stb_command_float(32, 2, 128)}).wait(1).end())}));
  ASSERT_EQ(scene.control.getObjectCount(), 3u);
  scene.control.advance(1);
  EXPECT_EQ(lamp.types, (std::vector<std::int32_t>{1, 3}));  // 772 is ignored
  // Compares the whole word, so no other flag may be set. The light-on bit goes in the second
  // frame and the driven bit when the sequence ends.
  EXPECT_EQ(lamp.flags, QStage::kFlagDriven | QStage::kFlagLightOn);
  EXPECT_EQ(lamp.colour.r, 255);  // clamped
  EXPECT_EQ(lamp.colour.g, 0);
  EXPECT_EQ(lamp.colour.b, 30);
  // A finished wait runs the next list in the same frame: the angles (90,
  // 0) given after the target decide the direction.
  EXPECT_NEAR(lamp.direction.x, 1, 1e-6);
  // The light began with direction z at 1, so a zero here shows that the direction was really
  // written.
  EXPECT_NEAR(lamp.direction.z, 0, 1e-6);
  scene.control.advance(1);
  // Target (5, 2, 3) minus position (1, 2, 3).
  EXPECT_NEAR(lamp.direction.x, 4, 1e-6);
  // The direction is the plain difference (4, 0, 0), not scaled to length 1.
  EXPECT_NEAR(lamp.direction.y, 0, 1e-6);
  EXPECT_EQ(lamp.flags & QStage::kFlagLightOn, 0u);
  scene.control.advance(1);
  EXPECT_EQ(lamp.flags, 0u);  // let go at the end
  EXPECT_EQ(fog.start, 10.0f);  // the group replaced the single value
  EXPECT_EQ(fog.end, 100.0f);
  EXPECT_GE(fog.commits, 1);
  EXPECT_EQ(ambient.colour.a, 128);
  // Only alpha was commanded; the other channels keep what the object held before.
  EXPECT_EQ(ambient.colour.r, 9);
}

}  // namespace
