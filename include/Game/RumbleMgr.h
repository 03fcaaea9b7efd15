// File: Game/RumbleMgr.h
//
// The game world's rumble manager. Rumbles are started by number, for
// given players or at a world position (felt by each player by his
// captain's distance, up to "Max Distance"); each of the two player
// channels mixes its running rumbles into a motor on/off decision per
// frame. Rumble curves come from "/user/Eskelin/Rumble/rumbleData.txt";
// numbers 8 to 16 without a curve are built in (three strengths, three
// lengths). A channel refuses new rumbles after 30 s of rumbling until it
// has been quiet for more than 3 s. `mEnabled` follows the option "rumble".
// Null outside a game section. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/CNode.h"
#include "sysCommonU/Parameters.h"
#include "sysCommonU/Vector3.h"

class Controller;
class Stream;

namespace Game {

class Navi;

struct RumbleParms : public Parameters {
  RumbleParms();
  Parm<float> mMaxDistance;  // rrdm
};

// One curve: point times (seconds, ascending) and strengths.
struct RumbleCurve {
  int mPointCount = 0;
  float* mTimes = nullptr;
  float* mValues = nullptr;
};

// The rumble data table.
class RumbleDataMgr : public QKRHeapObject {
 public:
  RumbleDataMgr() = default;
  ~RumbleDataMgr();
  RumbleDataMgr(const RumbleDataMgr&) = delete;
  RumbleDataMgr& operator=(const RumbleDataMgr&) = delete;

  // The entry count, then per entry the point count n, n times and n
  // strengths. Counts that the text left cannot hold are refused (false,
  // table empty).
  bool read(Stream& stream);
  // The curve of a rumble number; null outside the table.
  RumbleCurve* getCurve(int number) const;
  void clear();

  int mCount = 0;
  RumbleCurve* mCurves = nullptr;
};

struct RumbleNode : public CNode {
  RumbleNode() : CNode("RumbleNode") {}
  // The output of this frame, then the time moves on; true once finished.
  bool update(float frameTime);

  int mNumber = -1;
  float mOutput = 0.0f;
  float mFactor = 0.0f;
  float mElapsed = 0.0f;
  float mEndTime = 0.0f;
  RumbleCurve* mCurve = nullptr;
};

class RumbleChannel : public QKRHeapObject {
 public:
  static constexpr int kNodeCount = 8;
  static constexpr float kMaxRunTime = 30.0f;
  static constexpr float kQuietTime = 3.0f;
  // Motor commands.
  static constexpr std::uint32_t kStop = 0;
  static constexpr std::uint32_t kRumble = 1;
  static constexpr std::uint32_t kHardStop = 2;

  explicit RumbleChannel(int port);

  // Every node free, motor hard-stopped, the table attached.
  void reset(RumbleDataMgr* data);
  // False when refused (no free node, no table, 30 s of rumbling, or a
  // number without curve or built-in form).
  bool start(int number, float strength);
  void stop(int number);
  void stopAll();
  void update(float frameTime);
  void setEnabled(bool enabled, int port);
  int getRunningCount() { return mRunning.getChildCount(); }
  void hardStop();

  int mEnabled = 0;
  int mPort;
  float mAccumulator = 0.0f;
  float mRunTime = 0.0f;
  float mIdleTime = 0.0f;
  CNode mRunning{"running"};
  CNode mFree{"free"};
  RumbleDataMgr* mData = nullptr;
  RumbleNode mNodes[kNodeCount];

 private:
  void sendMotor(std::uint32_t command);
  void freeNode(RumbleNode* node);
};

class RumbleMgr : public CNode, public QKRHeapObject {
 public:
  static constexpr int kSelectFirst = 0;
  static constexpr int kSelectSecond = 1;
  static constexpr int kSelectBoth = 2;
  // A picture-book position is felt within this distance.
  static constexpr float kZukanDistance = 1000.0f;

  RumbleMgr();
  ~RumbleMgr() override;

  // The parameters ("rumbleParms.txt") and the data table; fatal without
  // either. The two channels on ports 0 and 1.
  void init();
  // Per floor: the option, the picture-book target cleared, both channels
  // reset, the two captains (not in picture-book mode).
  void reset();
  void update();
  void startRumble(int number, const Vector3f* position, int selector);
  void startRumble(int number, int selector);
  void stopRumble(int number, int selector);
  void stopAllRumble(int selector);
  void setZukanTarget(Controller* controller, const Vector3f* position);

  std::uint8_t mEnabled = 1;
  Navi* mNavis[2] = {};
  RumbleChannel* mChannels[2] = {};
  RumbleParms mParms;
  RumbleDataMgr* mData = nullptr;
  Controller* mZukanController = nullptr;
  const Vector3f* mZukanPosition = nullptr;

 private:
  static bool selects(int selector, int player) { return selector == kSelectBoth ? player < 2 : selector == player; }
};

extern RumbleMgr* rumbleMgr;

}  // namespace Game
