// The map manager base: its route, its water and the per-frame update.
#include "Game/MapMgr.h"

#include "Game/PlatMgr.h"
#include "Game/Route.h"
#include "Game/SeaMgr.h"
#include "Game/StageList.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"

namespace Game {

// The base of the map managers: it owns the sea manager and the route, answers for the start
// point, and finds an open direction around a position. update() clears the trace counters, then
// updates the water and the animation. findFreeDirection() sends a sphere along sixteen headings
// through probeRemaining(), which moves it with traceMove() against the map and the platforms.
MapMgr* mapMgr = nullptr;

namespace {
constexpr const char* kFile = "mapMgr";
constexpr int kDirections = 16;
constexpr float kDirectionStep = 0.3926991f;  // pi / 8
constexpr int kProbeSteps = 30;
constexpr float kProbeRadius = 10.0f;
constexpr float kNoProbe = 1e11f;
}  // namespace

MapMgr::MapMgr() { mSeaMgr = new SeaMgr(); }

MapMgr::~MapMgr() {
  delete mSeaMgr;
  delete mRouteMgr;
  if (mapMgr == this) mapMgr = nullptr;
}

void MapMgr::update() {
  mTraceMoveCalls = 0;
  mTraceMoveSteps = 0;
  if (mSeaMgr != nullptr) mSeaMgr->update();
  updateAnimation();
}

WaterBox* MapMgr::findWater(const Sys::Sphere& sphere) {
  return mSeaMgr != nullptr ? mSeaMgr->findWater(sphere) : nullptr;
}

void MapMgr::getStartPosition(Vector3f& position, int) {
  if (mCourseInfo == nullptr) {
    position = Vector3f(0.0f, 0.0f, 0.0f);
    return;
  }
  position = mCourseInfo->mStartPosition;
  // The start is lifted 8.5 units above the ground found at its x and z.
  position.y = getHeight(position) + 8.5f;
}

float MapMgr::getStartAngle() const {
  // The stored angle is in degrees: 90 * (1/180) * pi gives about 1.5708.
  return mCourseInfo != nullptr ? mCourseInfo->mStartAngle * 0.0055555557f * 3.1415927f : 0.0f;
}

const Matrix34* MapMgr::getDemoMatrix() const {
  return mCourseInfo != nullptr ? &mCourseInfo->mStartTransform : nullptr;
}

// Walks the sphere in 30 steps and returns the distance still to go at the first contact, so
// smaller is freer and 0 means nothing was hit. A start equal to the end gives kNoProbe.
float MapMgr::probeRemaining(const Vector3f& start, const Vector3f& end, float radius) {
  const Vector3f span = end - start;
  const float length = ::length(span);
  if (!(length > 0.0f)) return kNoProbe;
  const Vector3f step = span * (1.0f / static_cast<float>(kProbeSteps));
  Vector3f free = start;
  Vector3f velocity = step;
  for (int i = 0; i < kProbeSteps; ++i) {
    Sys::Sphere sphere(free, radius);
    Vector3f moved = velocity;
    MoveInfo info(&sphere, &moved, 0.0f);
    info.mFloorThreshold = 0.6f;
    // The velocity is already one step long, hence the frame time of 1.
    traceMove(info, 1.0f);
    if (platMgr != nullptr) platMgr->traceMove(info, 1.0f);
    if (info.mWallTriangle != nullptr || info.mFloorTriangle != nullptr || info.mCeilingTriangle != nullptr) {
      return ::length(end - free);
    }
    free = sphere.mPosition;
    // The next step uses the velocity as the traces left it.
    velocity = moved;
  }
  return 0.0f;
}

float MapMgr::findFreeDirection(const Vector3f& position, float length, float slope) {
  if (!(slope > 0.0f)) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return 0.0f;
  }
  // A probe radius of 10 started 15 above the ground leaves 5 units of clearance.
  const Vector3f start(position.x, getHeight(position) + 15.0f, position.z);
  const float rise = length * musl_tanf(slope);
  float remaining[kDirections];
  for (int i = 0; i < kDirections; ++i) {
    const float angle = static_cast<float>(i) * kDirectionStep;
    const Vector3f end = start + Vector3f(length * sinByTable(angle), rise, length * cosByTable(angle));
    remaining[i] = probeRemaining(start, end, kProbeRadius);
  }
  int best = 0;
  float bestValue = 0.0f;
  for (int i = 0; i < kDirections; ++i) {
    // Averaging with both neighbours favours the middle of a wide opening over a narrow gap. The
    // indices wrap, so direction 0 uses 15 and 1.
    float mean = (remaining[(i + kDirections - 1) % kDirections] + remaining[i] + remaining[(i + 1) % kDirections]) /
                 3.0f;
    if (i == 0 && mean > 128000.0f) mean = 128000.0f;
    // Ties keep the lower index. A best of 4 returns pi/2, which is +x, as angles run from +z.
    if (i == 0 || mean < bestValue) {
      best = i;
      bestValue = mean;
    }
  }
  return static_cast<float>(best) * kDirectionStep;
}

}  // namespace Game
