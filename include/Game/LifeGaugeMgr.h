// File: Game/LifeGaugeMgr.h
//
// The life gauges over hurt enemies: a round gauge of 32 segments facing
// the camera on a textured back plate ("lifeGauge.bti"), red below a
// fifth of the health, yellow below a half, green above; the shown
// segments step towards the health at a pace that grows with the gap.
// Each enemy gets its gauge once (kept in the free list while hidden).
// Null outside a day or floor. Game thread.
#pragma once

#include <cstdint>

#include "Game/Creature.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Matrix34.h"

class Graphics;
class QUTTexture;

namespace Game {

class LifeGaugeList : public QKRDisposer {
 public:
  static constexpr int kSegments = 32;

  LifeGaugeList* mPrev = nullptr;
  LifeGaugeList* mNext = nullptr;
  Creature* mEnemy = nullptr;
  LifeGaugeParam mParam;
  float mAccumulator = 0.0f;
  std::uint8_t mColour[4] = {0, 255, 0, 255};
  std::uint8_t mShownSegments = kSegments;
  std::uint8_t mTotalSegments = kSegments;

  // One frame: the enemy's parameter, the segment step and the colour.
  void update(float frameTime);
  // The segments, over the textured back plate when withPlate is set.
  void draw(const Matrix34& view, bool withPlate);
};

class LifeGaugeMgr : public QKRHeapObject {
 public:
  static constexpr const char* kTexture = "lifeGauge.bti";

  LifeGaugeMgr();
  ~LifeGaugeMgr();

  void loadResource();
  // The enemy's gauge, made (hidden, full) at the first call.
  LifeGaugeList* addEnemy(Creature* enemy);
  // A hidden gauge shows at once with round(ratio x 32) segments.
  void activeLifeGauge(Creature* enemy, float ratio);
  void inactiveLifeGauge(Creature* enemy);
  LifeGaugeList* findGauge(Creature* enemy) const;
  bool isActive(const LifeGaugeList* gauge) const;
  void update();
  void draw(Graphics& graphics);
  void drawWith(const Matrix34& view);

  LifeGaugeList mActiveHead;
  LifeGaugeList mFreeHead;
  QUTTexture* mTexture = nullptr;
};

// The gauge's colour for a health ratio (0 to 1).
void lifeGaugeColour(float ratio, std::uint8_t out[4]);

extern LifeGaugeMgr* lifeGaugeMgr;

}  // namespace Game
