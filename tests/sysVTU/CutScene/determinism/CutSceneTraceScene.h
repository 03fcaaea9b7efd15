// File: tests/sysVTU/CutScene/determinism/CutSceneTraceScene.h
//
// The cut-scene trace of the determinism check: a scene whose function
// values move a plain actor and the studio camera bound to a game camera,
// with a game actor on the first captain, played from the first fade to
// the end of its ending, skipped with A part-way. Each frame gives one
// line: the player's state, frame counter and message hold, the actor's
// placement, the captain's position, the game camera's view matrix and
// field of view (every float as its bits) and the simulation stream's
// state, which moves with every random draw; the section's fader and
// event calls follow as they come.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/QSTObject.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/CutScene/CutSceneFixture.h"
#include "vesper/input/pad_types.h"

namespace cutscene_trace {

using test_support::StbSequence;
using test_support::stb_command;
using test_support::stb_command_float;
using test_support::stb_command_name;
using test_support::stb_command_word;

inline std::uint32_t bits(float value) {
  std::uint32_t out;
  std::memcpy(&out, &value, sizeof out);
  return out;
}

class CutSceneTraceTest : public cutscene_test::CutSceneTest {
 protected:
  void SetUp() override {
    CutSceneTest::SetUp();
    Game::naviMgr = new Game::NaviMgr();
    vesk_ = Game::naviMgr->birth(0);
    vesk_->mFlags |= Game::Creature::kAlive;
    vesk_->setPosition(Vector3f(12.5f, 0.0f, -7.25f), false);
  }

  static std::vector<std::uint8_t> functionValues() {
    const std::vector<float> pairs{0, 0, 1.5f, 120, 3, -40, 4, 10};
    const std::vector<float> keys{0, 5, 0, 2, 60, 15, 4, 20, -10};
    return test_support::write_fvb({
        test_support::fvb_list_parameter("x", pairs, test_support::FvbRange{true, 0, 4, -1, 1, -1, -1, 1}),
        test_support::fvb_hermite("y", 3, keys, test_support::FvbRange{true, 0, 4, -1, 1}),
    });
  }

  // The trace of the whole scene, a line a frame.
  std::vector<std::string> runScene() {
    Game::MovieConfig* config = entry("s20_trace", 1, 0, 0);
    config->mStartPosition = Vector3f(100.0f, 4.0f, -40.0f);
    config->mStartAngle = 30.0f;
    config->mDisplayFlags = 9;
    StbSequence stage;
    stage.paragraphs({stb_command_name(9, 16, "x"), stb_command_name(10, 16, "y"), stb_command_float(11, 3, 12.0f),
                      stb_command_float(14, 3, 45.0f)});
    stage.wait(150).end();
    StbSequence captain;
    captain.paragraphs({stb_command_name(9, 16, "y"), stb_command_float(11, 2, -30.0f),
                        stb_command_word(57, 25, 1), stb_command_word(58, 25, 120)});
    captain.wait(40);
    captain.paragraphs({stb_command_word(58, 25, 130)});
    captain.wait(110).end();
    StbSequence camera;
    camera.paragraphs({stb_command_name(21, 16, "x"), stb_command_float(22, 2, 80.0f),
                       stb_command_float(23, 3, -30.0f), stb_command_name(25, 16, "y"),
                       stb_command_float(26, 2, 10.0f), stb_command_float(27, 2, 0.0f)});
    camera.wait(150).end();
    disc({scene("s20_trace",
                {test_support::stb_function_values(functionValues()), test_support::stb_object("QACT", "stage", stage),
                 test_support::stb_object("QACT", "*theVesk", captain),
                 test_support::stb_object("QCMR", "camera", camera)})});

    Camera world;
    Matrix34 view = {{{1, 0, 0, -3}, {0, 1, 0, -60}, {0, 0, 1, -500}}};
    world.mViewMatrix = &view;
    world.mFieldOfView = 35.0f;
    player().mDefaultCamera = &world;
    qstl::rng::srand(7);
    release();
    std::vector<std::string> lines;
    if (play("s20_trace") != 0) return lines;
    std::size_t logged = 0;
    for (int frame = 0; frame < 400 && (frame == 0 || player().mState != Game::MoviePlayer::kIdle); ++frame) {
      // A skip part-way: the rest of the sequence runs at once.
      if (frame == 100) press(*pad1_, vesper::input::kButtonA);
      if (frame == 101) release();
      tick();
      world.update();
      lines.push_back(line(frame, world));
      for (; logged < section_->log.size(); ++logged) lines.push_back("  " + section_->log[logged]);
    }
    return lines;
  }

  std::string line(int frame, Camera& camera) {
    char text[512];
    int n = std::snprintf(text, sizeof text, "%03d s%d n%u h%d", frame, player().mState, player().mFrameCount,
                          static_cast<int>(player().getMessageHold()));
    auto add = [&](const char* label, const Vector3f& v) {
      n += std::snprintf(text + n, sizeof text - n, " %s %08x %08x %08x", label, bits(v.x), bits(v.y), bits(v.z));
    };
    if (player().mObjectSystem != nullptr) {
      if (auto* actor = dynamic_cast<Game::T2QST::ObjectActor*>(player().mObjectSystem->findByName("stage"))) {
        add("a", actor->mTranslation);
        add("r", actor->mRotation);
      }
    }
    add("v", vesk_->getPosition());
    n += std::snprintf(text + n, sizeof text - n, " c");
    const Matrix34* m = camera.getViewMatrix(false);
    for (int row = 0; row < 3 && m != nullptr; ++row) {
      for (int column = 0; column < 4; ++column) {
        n += std::snprintf(text + n, sizeof text - n, " %08x", bits(m->mMatrix[row][column]));
      }
    }
    std::snprintf(text + n, sizeof text - n, " f %08x rng %08" PRIx32, bits(camera.mFieldOfView),
                  qstl::rng::get_sim_state());
    return text;
  }

  static std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "scene " + l + "\n";
    return out;
  }

  Game::Navi* vesk_ = nullptr;
};

}  // namespace cutscene_trace
