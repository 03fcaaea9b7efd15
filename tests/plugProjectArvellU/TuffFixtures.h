// File: tests/plugProjectArvellU/TuffFixtures.h
//
// The walking bodies' animation list without animation files: motions 0
// to 56, each of a length of its own (40 frames, the look-at turn 32 of
// 12, the stepping 1 of 20) with an action key (type 2) halfway; the
// animators report the end (type 1000) by themselves. A test sets
// `Game::FakeTuff::sAnimMgr` to `mgr()` for its lifetime.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/FakeTuff.h"
#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "support/q3d_model_writer.h"
#include "support/world_writers.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"

namespace tuff_test {

inline int motionLength(int id) { return id == 32 ? 12 : (id == 1 ? 20 : 40); }

class MotionList {
 public:
  static constexpr int kMotions = 67;

  MotionList() {
    std::string text = std::to_string(kMotions) + "\n";
    for (int id = 0; id < kMotions; ++id) {
      text += "m" + std::to_string(id) + " m" + std::to_string(id) + ".bck " + std::to_string(motionLength(id) / 2) +
              " 2 -1\n";
    }
    text_ = text;
    RamStream stream(text_.data(), static_cast<int>(text_.size()));
    stream.setTextMode();
    mgr_.read(stream);
    for (SysShape::AnimInfo* info = mgr_.getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
      anms_.push_back(std::make_unique<Anm>(motionLength(info->mId)));
      info->mAnm = anms_.back().get();
    }
    previous_ = Game::FakeTuff::sAnimMgr;
    Game::FakeTuff::sAnimMgr = &mgr_;
  }
  ~MotionList() {
    for (SysShape::AnimInfo* info = mgr_.getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
      info->mAnm = nullptr;
    }
    Game::FakeTuff::sAnimMgr = previous_;
  }
  MotionList(const MotionList&) = delete;
  MotionList& operator=(const MotionList&) = delete;

  SysShape::AnimMgr* mgr() { return &mgr_; }

 private:
  struct Anm : Q3DAnmTransform {
    explicit Anm(int frames) { mFrameMax = static_cast<std::int16_t>(frames); }
    void getTransform(std::uint16_t, Q3DTransformInfo*) const override {}
  };
  std::string text_;
  SysShape::AnimMgr mgr_;
  std::vector<std::unique_ptr<Anm>> anms_;
  SysShape::AnimMgr* previous_ = nullptr;
};

}  // namespace tuff_test

namespace tuff_test {

// How many values the game's generator gave since `qstl::rng::srand(seed)`:
// the next two values are looked up in the same sequence (the generator
// moves on by those two).
inline int drawsSince(std::uint32_t seed) {
  const int a = qstl::rng::rand();
  const int b = qstl::rng::rand();
  std::uint32_t state = seed;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  };
  int previous = next();
  for (int n = 0; n < 100000; ++n) {
    const int value = next();
    if (previous == a && value == b) return n;
    previous = value;
  }
  return -1;
}

}  // namespace tuff_test

namespace tuff_test {

// The tuff body every colour uses in the tests: joints root, 1 to 4, the
// leaf joints, the head and the right hand; on the current heap.
inline Q3DModelData* loadTuffModel() {
  test_support::Q3DModelWriter writer;
  writer.joint_names = {"root", "joint1", "joint2", "joint3", "joint4", "happajnt1", "happajnt3", "headjnt", "rhandjnt"};
  writer.joints = static_cast<std::uint16_t>(writer.joint_names.size());
  const std::vector<std::uint8_t> file = writer.build();
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  return Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0x60010);
}

// The ship's model (its joints "in1", "out", "goal" ... at their own
// places, see test_support::ship_model).
inline Q3DModelData* loadShipModel() {
  const std::vector<std::uint8_t> file = test_support::ship_model();
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  return Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0x21020030);
}

// The pod's model (its centre joint "pot_ctr", see test_support::pod_model).
inline Q3DModelData* loadPodModel() {
  const std::vector<std::uint8_t> file = test_support::pod_model();
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  return Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0x30);
}

}  // namespace tuff_test
