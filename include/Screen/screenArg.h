// File: Screen/screenArg.h
//
// The arguments of the screen manager's requests: set a scene by type,
// start it, end it. Queued requests copy them by their class size.
#pragma once

#include <cstdint>

namespace cw::Screen {
class DispMemberBase;
}

namespace Screen {

class SceneArgBase {
 public:
  virtual ~SceneArgBase() = default;
  virtual std::uint32_t getSceneType() const { return 0; }
  virtual std::uint32_t getClassSize() const = 0;
};

class SetSceneArg : public SceneArgBase {
 public:
  SetSceneArg(std::uint32_t sceneType, cw::Screen::DispMemberBase* member, bool immediate = false,
              bool remember = true)
      : mSceneType(sceneType), mImmediate(immediate), mRemember(remember), mDispMember(member) {}
  std::uint32_t getSceneType() const override { return mSceneType; }
  std::uint32_t getClassSize() const override { return sizeof(SetSceneArg); }

  std::uint32_t mSceneType;
  bool mImmediate;
  bool mRemember;
  cw::Screen::DispMemberBase* mDispMember;
};

// Scenes derive their start arguments from this one.
class StartSceneArg : public SceneArgBase {
 public:
  std::uint32_t getClassSize() const override { return sizeof(StartSceneArg); }
};

class EndSceneArg : public SceneArgBase {
 public:
  explicit EndSceneArg(bool immediate = false) : mImmediate(immediate) {}
  std::uint32_t getClassSize() const override { return sizeof(EndSceneArg); }

  // End the objects without their fade-out.
  bool mImmediate;
};

}  // namespace Screen
