// The rumble manager of the running game section: its parameters and data
// table, the per-player channels that mix rumbles into motor commands, and
// the positional requests felt by the captains' distance.
#include "Game/RumbleMgr.h"

#include "Game/GameSystem.h"
#include "Game/Navi.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace Game {

RumbleMgr* rumbleMgr = nullptr;

namespace {

constexpr const char* kFile = "RumbleMgr.cpp";
constexpr const char* kParmsFile = "/user/Eskelin/Rumble/rumbleParms.txt";
constexpr const char* kDataFile = "/user/Eskelin/Rumble/rumbleData.txt";
constexpr int kFirstBuiltIn = 8;
constexpr int kLastBuiltIn = 16;
// Built-in numbers 8 to 16 form a 3 by 3 grid: the strength changes every three numbers, the
// length in seconds with each. Number 12 has index 4, so strength 0.55 for 0.35 s; number 14 has
// index 6, so 1.0 for 0.2 s.
constexpr float kBuiltInStrength[3] = {0.4f, 0.55f, 1.0f};
constexpr float kBuiltInLength[3] = {0.2f, 0.35f, 0.5f};

// A missing controller gives port -1, which sendMotor() drops without a word.
int portOf(Controller* controller) { return controller != nullptr ? static_cast<QUTGamePad*>(controller)->mPortNum : -1; }

void sendMotor(int port, std::uint32_t command) {
  if (port < 0 || port >= 4) return;
  QUTGamePad::sMotorSink(port, command);
}

// Loads a text file whole; null when missing.
void* loadText(const char* path, std::uint32_t& size) {
  // Cleared first, because init() passes the same variable for both files and must not keep the
  // size of the first.
  size = 0;
  return QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
}

// count elements of size bytes on the current kit heap.
void* allocArray(std::size_t size, int count) {
  // The memory is raw: no constructor runs, so the caller must fill it before use, and it goes
  // back through freeFromAnyHeap().
  return QKRHeap::alloc(static_cast<std::uint32_t>(size * static_cast<std::size_t>(count)), 4, nullptr);
}

}  // namespace

RumbleParms::RumbleParms()
    : Parameters("RumbleParms"), mMaxDistance(this, makeFourCharId("rrdm"), "Max Distance", 750.0f, 0.0f, 1000.0f) {}

RumbleDataMgr::~RumbleDataMgr() { clear(); }

// The point arrays go before the table that holds their pointers. Zeroing the pointer and count
// lets it run again, as read() followed by the destructor does.
void RumbleDataMgr::clear() {
  for (int i = 0; i < mCount; ++i) {
    QKRHeap::freeFromAnyHeap(mCurves[i].mTimes);
    QKRHeap::freeFromAnyHeap(mCurves[i].mValues);
  }
  QKRHeap::freeFromAnyHeap(mCurves);
  mCurves = nullptr;
  mCount = 0;
}

// The text holds the number of curves, then for each curve its number of points, all its times and
// all its values. A failure part way clears the whole table, so getCurve() never hands out a
// half-read curve.
bool RumbleDataMgr::read(Stream& stream) {
  clear();
  const int count = stream.readInt();
  // Every number takes at least two bytes of text; an entry at least one.
  const int remaining = stream.getRemaining();
  // Bounds the count before it sizes an allocation. With 20 bytes left, at most 20 / 2 + 1 = 11
  // entries pass; the extra one allows for a last number with no separator after it. A negative
  // remainder skips the size test.
  if (stream.hasFailed() || count < 0 || (remaining >= 0 && count > remaining / 2 + 1)) {
    Sys::panic(kFile, __LINE__, "rumble data of %d entries does not fit the %d bytes left\n", count, remaining);
    return false;
  }
  if (count == 0) return true;
  mCurves = static_cast<RumbleCurve*>(allocArray(sizeof(RumbleCurve), count));
  if (mCurves == nullptr) return false;
  // Each entry gets its defaults before mCount is set. If a later curve fails, clear() walks all
  // the entries and must not find leftover memory in their pointers.
  for (int i = 0; i < count; ++i) mCurves[i] = RumbleCurve();
  mCount = count;
  for (int i = 0; i < count; ++i) {
    RumbleCurve& curve = mCurves[i];
    const int points = stream.readInt();
    const int left = stream.getRemaining();
    // A point is two numbers and so takes at least 4 bytes: with 40 bytes left, at most 11 points
    // pass.
    if (stream.hasFailed() || points < 0 || (left >= 0 && points > left / 4 + 1)) {
      Sys::panic(kFile, __LINE__, "rumble curve %d of %d points does not fit the %d bytes left\n", i, points, left);
      clear();
      return false;
    }
    // An empty curve keeps its place in the table, so the numbers of the curves after it do not
    // shift.
    if (points == 0) continue;
    curve.mTimes = static_cast<float*>(allocArray(sizeof(float), points));
    curve.mValues = static_cast<float*>(allocArray(sizeof(float), points));
    if (curve.mTimes == nullptr || curve.mValues == nullptr) {
      clear();
      return false;
    }
    curve.mPointCount = points;
    for (int k = 0; k < points; ++k) curve.mTimes[k] = stream.readFloat();
    for (int k = 0; k < points; ++k) curve.mValues[k] = stream.readFloat();
    if (stream.hasFailed()) {
      clear();
      return false;
    }
  }
  return true;
}

// The pointer leads into the table itself and running nodes keep it, so the table must not be read
// again or deleted while they still play.
RumbleCurve* RumbleDataMgr::getCurve(int number) const {
  return number >= 0 && number < mCount ? &mCurves[number] : nullptr;
}

// The output is taken at the time before dt is added. A curve is interpolated: from value 1 at 0 s
// to 0 at 0.5 s, at 0.25 s and factor 0.5, the output is 0.25. Without a curve the factor holds
// until mEndTime. Returns true once the end is reached.
bool RumbleNode::update(float dt) {
  mOutput = 0.0f;
  bool finished = false;
  if (mCurve != nullptr) {
    const int n = mCurve->mPointCount;
    float value = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
      const float t0 = mCurve->mTimes[i];
      const float t1 = mCurve->mTimes[i + 1];
      // The interval excludes its end, so two points at the same time never match and the division
      // below cannot be by zero.
      if (t0 <= mElapsed && mElapsed < t1) {
        const float f = (mElapsed - t0) / (t1 - t0);
        value = mCurve->mValues[i] + (mCurve->mValues[i + 1] - mCurve->mValues[i]) * f;
        break;
      }
    }
    mOutput = value * mFactor;
    mElapsed += dt;
    // The empty curve is tested first, as there is no last point to read.
    finished = n == 0 || mElapsed >= mCurve->mTimes[n - 1];
  } else {
    mOutput = mFactor;
    mElapsed += dt;
    finished = mElapsed >= mEndTime;
  }
  return finished;
}

// The nodes are a fixed pool that moves between the free and running lists; its size limits how
// many rumbles play at once.
RumbleChannel::RumbleChannel(int port) : mPort(port) {
  for (RumbleNode& node : mNodes) mFree.add(&node);
}

void RumbleChannel::sendMotor(std::uint32_t command) { Game::sendMotor(mPort, command); }

void RumbleChannel::hardStop() { sendMotor(kHardStop); }

void RumbleChannel::freeNode(RumbleNode* node) {
  node->remove();
  node->mNumber = -1;
  mFree.add(node);
}

// Hands the channel the manager's table, which it does not own. RumbleMgr::init() makes new
// channels without it, so start() has no table to use until RumbleMgr::reset() has run.
void RumbleChannel::reset(RumbleDataMgr* data) {
  mData = data;
  stopAll();
  mAccumulator = 0.0f;
  mRunTime = 0.0f;
  mIdleTime = 0.0f;
}

// Returns false when the pool is empty, no table is set, the motor has run too long or the number
// is unknown. A curve in the table wins over a built-in rumble of the same number.
bool RumbleChannel::start(int number, float strength) {
  auto* node = static_cast<RumbleNode*>(mFree.getChild());
  if (node == nullptr || mData == nullptr || mRunTime >= kMaxRunTime) return false;
  RumbleCurve* curve = mData->getCurve(number);
  float factor = strength;
  float endTime = 0.0f;
  if (curve == nullptr) {
    if (number < kFirstBuiltIn || number > kLastBuiltIn) return false;
    factor = strength * kBuiltInStrength[(number - kFirstBuiltIn) / 3];
    endTime = kBuiltInLength[(number - kFirstBuiltIn) % 3];
  }
  // The node leaves the free list only after the number is accepted, so a refusal costs the pool
  // nothing.
  node->remove();
  node->mNumber = number;
  node->mOutput = 0.0f;
  node->mFactor = factor;
  node->mElapsed = 0.0f;
  node->mEndTime = endTime;
  node->mCurve = curve;
  mRunning.add(node);
  return true;
}

void RumbleChannel::stop(int number) {
  CNode* node = mRunning.getChild();
  while (node != nullptr) {
    // The successor is fetched first, because freeNode() moves the node to another list.
    CNode* next = node->getNext();
    if (static_cast<RumbleNode*>(node)->mNumber == number) freeNode(static_cast<RumbleNode*>(node));
    node = next;
  }
  if (mRunning.getChild() != nullptr) hardStop();
}

void RumbleChannel::stopAll() {
  while (mRunning.getChild() != nullptr) freeNode(static_cast<RumbleNode*>(mRunning.getChild()));
  hardStop();
}

void RumbleChannel::setEnabled(bool enabled, int port) {
  // Sent before mPort can change and only on the switch from on to off, so the motor that was in
  // use is the one that stops.
  if (!enabled && mEnabled != 0) hardStop();
  mEnabled = enabled ? 1 : 0;
  if (enabled) mPort = port;
}

// Turns strength into on and off ticks using the strongest node, not the sum. At 0.4 the
// accumulator goes 0.4, 0.8, 1.2 (on, 0.2 left), 0.6, 1.0 (on), so about two ticks in five rumble.
// A disabled channel still ages its nodes but sends nothing.
void RumbleChannel::update(float dt) {
  float strongest = 0.0f;
  CNode* node = mRunning.getChild();
  while (node != nullptr) {
    CNode* next = node->getNext();
    auto* rumble = static_cast<RumbleNode*>(node);
    const bool finished = rumble->update(dt);
    // The output is read before a finished node is freed, so its last tick still counts.
    if (rumble->mOutput > strongest) strongest = rumble->mOutput;
    if (finished) freeNode(rumble);
    node = next;
  }
  if (strongest > 0.0f) {
    mAccumulator += strongest;
    mRunTime += dt;
    mIdleTime = 0.0f;
    bool on = false;
    if (mAccumulator >= 1.0f) {
      mAccumulator -= 1.0f;
      on = true;
    }
    if (mEnabled != 0) sendMotor(on ? kRumble : kStop);
  } else {
    mAccumulator = 0.0f;
    mIdleTime += dt;
    // Only an unbroken quiet spell clears the running time that start() checks; short pauses
    // between rumbles do not.
    if (mIdleTime > kQuietTime) mRunTime = 0.0f;
    if (mEnabled != 0) hardStop();
  }
}

RumbleMgr::RumbleMgr() : CNode("RumbleMgr") { rumbleMgr = this; }

RumbleMgr::~RumbleMgr() {
  // The channels go before the table, since their nodes point at its curves.
  delete mChannels[0];
  delete mChannels[1];
  delete mData;
  // A newer manager may have taken over the global, which must then stay.
  if (rumbleMgr == this) rumbleMgr = nullptr;
}

void RumbleMgr::init() {
  std::uint32_t size = 0;
  void* parms = loadText(kParmsFile, size);
  if (parms == nullptr) {
    Sys::panic(kFile, __LINE__, "rumble parameter none\n");
  } else {
    RamStream stream(parms, static_cast<int>(size));
    stream.setTextMode();
    mParms.read(stream);
    QKRHeap::freeFromAnyHeap(parms);
  }
  delete mData;
  mData = new RumbleDataMgr();
  void* data = loadText(kDataFile, size);
  if (data == nullptr) {
    Sys::panic(kFile, __LINE__, "rumble data none\n");
  } else {
    RamStream stream(data, static_cast<int>(size));
    stream.setTextMode();
    mData->read(stream);
    QKRHeap::freeFromAnyHeap(data);
  }
  mEnabled = 1;
  for (int i = 0; i < 2; ++i) {
    delete mChannels[i];
    mChannels[i] = new RumbleChannel(i);
  }
}

// Binds the manager to the current section: rumble setting, table and captains. With no save data
// rumble is on. In the picture book the captains stay null, so positional rumbles there need
// setZukanTarget().
void RumbleMgr::reset() {
  CommonSaveData* save = sys != nullptr ? sys->mCommonSaveData : nullptr;
  mEnabled = save != nullptr ? save->mRumble : 1;
  mZukanController = nullptr;
  mZukanPosition = nullptr;
  for (RumbleChannel* channel : mChannels) {
    if (channel != nullptr) channel->reset(mData);
  }
  mNavis[0] = mNavis[1] = nullptr;
  const bool pictureBook = gameSystem != nullptr && gameSystem->isMode(kModePictureBook);
  if (!pictureBook && naviMgr != nullptr) {
    mNavis[0] = naviMgr->getAt(0);
    mNavis[1] = naviMgr->getAt(1);
  }
}

void RumbleMgr::update() {
  if (gameSystem == nullptr || mEnabled == 0 || gameSystem->mIsMenuFreeze != 0 || gameSystem->isPausedSoft()) {
    // While frozen or switched off, all four ports are stopped on each tick. The nodes do not age
    // meanwhile, so a rumble cut by a pause goes on afterwards.
    for (int port = 0; port < 4; ++port) sendMotor(port, RumbleChannel::kHardStop);
    return;
  }
  if (mChannels[0] == nullptr || mChannels[1] == nullptr) return;
  const float dt = frameTime();
  const bool twoPlayer = gameSystem->isMode(kModeVersus) || gameSystem->isMode(kModeChallenge2P);
  if (!twoPlayer) {
    if (mZukanController != nullptr) {
      mChannels[0]->setEnabled(true, portOf(mZukanController));
      mChannels[0]->update(dt);
      return;
    }
    // In single play the rumble follows control: only the channel of the active captain reaches a
    // motor, while the other runs down in silence.
    Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
    for (int i = 0; i < 2; ++i) {
      const bool mine = active != nullptr && active->mNaviIndex == i;
      mChannels[i]->setEnabled(mine, mine ? portOf(active->mController) : mChannels[i]->mPort);
    }
  } else {
    for (int i = 0; i < 2; ++i) {
      Controller* controller = mNavis[i] != nullptr ? mNavis[i]->mController : nullptr;
      mChannels[i]->setEnabled(controller != nullptr, portOf(controller));
    }
  }
  mChannels[0]->update(dt);
  mChannels[1]->update(dt);
}

// Strength falls off in a straight line: with a maximum of 750, a captain 300 away feels 450 / 750
// = 0.6, and at 750 nothing starts. A picture book target ignores the selector and doubles the
// result, so half its range gives 1.0.
void RumbleMgr::startRumble(int number, const Vector3f* position, int selector) {
  if (mEnabled == 0 || position == nullptr) return;
  if (mZukanPosition != nullptr) {
    const float d = length(*position - *mZukanPosition);
    if (d >= kZukanDistance) return;
    if (mChannels[0] != nullptr) mChannels[0]->start(number, (kZukanDistance - d) / kZukanDistance * 2.0f);
    return;
  }
  const float max = mParms.mMaxDistance();
  for (int i = 0; i < 2; ++i) {
    if (!selects(selector, i) || mNavis[i] == nullptr || mChannels[i] == nullptr) continue;
    const float d = length(*position - mNavis[i]->getPosition());
    if (d < max) mChannels[i]->start(number, (max - d) / max);
  }
}

void RumbleMgr::startRumble(int number, int selector) {
  for (int i = 0; i < 2; ++i) {
    if (!selects(selector, i) || mChannels[i] == nullptr) continue;
    // With a picture book target only channel 0 plays.
    if (mZukanPosition != nullptr && i != 0) continue;
    mChannels[i]->start(number, 1.0f);
  }
}

void RumbleMgr::stopRumble(int number, int selector) {
  for (int i = 0; i < 2; ++i) {
    if (selects(selector, i) && mChannels[i] != nullptr) mChannels[i]->stop(number);
  }
}

void RumbleMgr::stopAllRumble(int selector) {
  for (int i = 0; i < 2; ++i) {
    if (selects(selector, i) && mChannels[i] != nullptr) mChannels[i]->stopAll();
  }
}

// The position is kept as a pointer, so it must outlive its use; reset() drops both it and the
// controller.
void RumbleMgr::setZukanTarget(Controller* controller, const Vector3f* position) {
  if (gameSystem == nullptr || !gameSystem->isMode(kModePictureBook)) {
    Sys::panic(kFile, __LINE__, "not zukan mode\n");
    return;
  }
  mZukanController = controller;
  mZukanPosition = position;
}

}  // namespace Game
