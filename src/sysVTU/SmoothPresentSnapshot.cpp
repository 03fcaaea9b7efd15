// Snapshots of the models and cameras a tick drew, interpolation between
// two snapshots and the log that puts every written value back.
#include <algorithm>
#include <cstring>

#include "Quarto/Q3D/Q3DJointTree.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/SmoothPresent.h"
#include "sysVTU/Viewport.h"

namespace SmoothPresent {
namespace {

constexpr float kTeleportSquared = 90000.0f;     // 300 units
constexpr float kCameraJumpSquared = 160000.0f;  // 400 units
constexpr float kCameraTurnCos = 0.70710677f;    // 45 degrees
constexpr std::size_t kFirstCapacity = 256;

// Doubles until the extra values fit; one step may not be enough, as a single model can add more
// values than the list already holds.
template <typename T>
void reserveFor(std::vector<T>& list, std::size_t extra) {
  if (list.capacity() == 0) list.reserve(kFirstCapacity);
  while (list.size() + extra > list.capacity()) list.reserve(list.capacity() * 2);
}

// 12 floats of base matrix and 3 of scale, then 12 for each joint and envelope matrix. A model
// with 20 joints and 4 envelopes takes 15 + 12 * 24 = 303.
std::size_t valueCount(const ModelEntry& e) { return 15 + 12 * (static_cast<std::size_t>(e.joints) + e.envelopes); }

// Elements 3, 7 and 11 are the translation column of a 3x4 matrix stored row by row.
float squaredDistance(const float* a, const float* b) {
  const float x = a[3] - b[3], y = a[7] - b[7], z = a[11] - b[11];
  return x * x + y * y + z * z;
}

// Where the camera of a view matrix stands: -R^T t.
void eyeOf(const float* m, float out[3]) {
  // Holds only while the rotation part has unit axes at right angles. With no rotation and a
  // translation of (0, 0, -10) the eye is at (0, 0, 10).
  for (int k = 0; k < 3; ++k) out[k] = -(m[k] * m[3] + m[4 + k] * m[7] + m[8 + k] * m[11]);
}

// Compares bits, so any difference at all counts as a change.
bool sameMatrices(const float* a, const float* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof(float)) == 0;
}

}  // namespace

// The vectors keep their capacity, so a reused snapshot can be filled without new allocations. Old
// camera records stay in place but are out of reach with the count at zero.
void Snapshot::clear() {
  models.clear();
  pool.clear();
  gauges.clear();
  carries.clear();
  particles.clear();
  shadows.clear();
  jointShadows.clear();
  cameraCount = 0;
}

const ModelEntry* Snapshot::find(const Q3DModel* model) const {
  // Relies on the models being sorted by address, as captureModels leaves them.
  const auto it = std::lower_bound(models.begin(), models.end(), model,
                                   [](const ModelEntry& e, const Q3DModel* m) { return e.model < m; });
  return it != models.end() && it->model == model ? &*it : nullptr;
}

int Snapshot::notInterpolable() const {
  int n = 0;
  for (const ModelEntry& e : models) n += e.interpolable == 0 ? 1 : 0;
  return n;
}

void captureModels(Snapshot& snapshot, const void* const* models, std::size_t count) {
  std::vector<Q3DModel*> sorted;
  sorted.reserve(count);
  for (std::size_t i = 0; i < count; ++i) sorted.push_back(static_cast<Q3DModel*>(const_cast<void*>(models[i])));
  // Sorting serves find and also brings repeats together for unique, so a model listed twice is
  // captured once. The order holds for one call, so call this once per cleared snapshot.
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (Q3DModel* model : sorted) {
    Q3DModelData* data = model->mModelData;
    Q3DMtxBuffer* mtx = model->mMtxBuffer;
    if (data == nullptr || mtx == nullptr || mtx->mJointMtx == nullptr) continue;
    ModelEntry e{};
    e.model = model;
    e.data = data;
    e.mtx = mtx;
    // An index and not a pointer, because the pool may move when it grows for later models.
    e.first = static_cast<std::uint32_t>(snapshot.pool.size());
    e.joints = data->getJointTree().getJointNum();
    e.envelopes = mtx->mEnvMtx != nullptr ? data->getJointTree().mEnvelopeNum : 0;
    // A model with a skin deform is still listed, since interpolateModels has to save its matrix
    // pointers, but it is not blended.
    e.interpolable = model->mSkinDeform == nullptr ? 1 : 0;
    reserveFor(snapshot.pool, valueCount(e));
    // The order in the pool is base matrix, scale, joints, envelopes. interpolateModels finds the
    // parts by these offsets, so the two must agree.
    const float* base = &model->mBaseMtx[0][0];
    snapshot.pool.insert(snapshot.pool.end(), base, base + 12);
    snapshot.pool.insert(snapshot.pool.end(), model->mBaseScale, model->mBaseScale + 3);
    const float* joints = &mtx->mJointMtx[0][0][0];
    snapshot.pool.insert(snapshot.pool.end(), joints, joints + 12 * e.joints);
    if (e.envelopes != 0) {
      const float* envelopes = &mtx->mEnvMtx[0][0][0];
      snapshot.pool.insert(snapshot.pool.end(), envelopes, envelopes + 12 * e.envelopes);
    }
    reserveFor(snapshot.models, 1);
    snapshot.models.push_back(e);
  }
}

void captureCamera(Snapshot& snapshot, Viewport* viewport) {
  if (snapshot.cameraCount >= Snapshot::kMaxCameras || viewport == nullptr || !viewport->isVisible()) return;
  Camera* camera = viewport->mCamera;
  if (camera == nullptr || camera->mViewMatrix == nullptr) return;
  // The count goes up only after all checks have passed, so there is never a half-filled record.
  CameraRecord& r = snapshot.cameras[snapshot.cameraCount++];
  r.viewport = viewport;
  r.camera = camera;
  std::memcpy(r.view, camera->mViewMatrix->mMatrix, sizeof(r.view));
  r.projection = camera->mFieldOfView;
}

// Blends element by element, which is close enough for small turns only. If any axis changed by
// more than its own length, the entire current matrix is taken.
void lerpMatrix(const float* p, const float* c, float alpha, float* out) {
  for (int k = 0; k < 3; ++k) {
    float difference = 0.0f, length = 0.0f;
    for (int row = 0; row < 3; ++row) {
      const float d = c[4 * row + k] - p[4 * row + k];
      difference += d * d;
      length += c[4 * row + k] * c[4 * row + k];
    }
    // Both sides are squared lengths. For an axis of unchanged length this means a turn of more
    // than 60 degrees, where the change becomes longer than the axis.
    if (difference > length) {
      std::memcpy(out, c, 12 * sizeof(float));
      return;
    }
  }
  for (int i = 0; i < 12; ++i) out[i] = p[i] + (c[i] - p[i]) * alpha;
}

// Forgets the saved values without writing them back.
void RestoreLog::reset() {
  mEntries.clear();
  mBytes.clear();
}

// Must be called before the address is written. The entry keeps an offset into mBytes, taken
// before the insert, because growing the buffer moves it.
void RestoreLog::save(void* address, std::size_t size) {
  reserveFor(mEntries, 1);
  mEntries.push_back({address, size, mBytes.size()});
  const auto* bytes = static_cast<const std::uint8_t*>(address);
  mBytes.insert(mBytes.end(), bytes, bytes + size);
}

void RestoreLog::restore() {
  // Goes backwards so that the oldest value wins when an address was saved twice: saved as 1 and
  // later as 2, it gets 2 and then 1.
  for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it) {
    std::memcpy(it->address, mBytes.data() + it->at, it->size);
  }
  // Empties the log, so a second restore does nothing.
  reset();
}

void interpolateModels(const Snapshot& previous, const Snapshot& current, float alpha, RestoreLog& log,
                       Counters& counters) {
  for (const ModelEntry& c : current.models) {
    Q3DModel* model = c.model;
    Q3DMtxBuffer* mtx = model->mMtxBuffer;
    if (mtx == nullptr) continue;
    // The draw swaps the draw and normal matrix sets and recomputes the
    // view matrix.
    if (mtx->mDrawMtx[0] != mtx->mDrawMtx[1] && mtx->mDrawMtx[0] != nullptr && mtx->mDrawMtx[1] != nullptr &&
        mtx->mNrmMtx[0] != nullptr && mtx->mNrmMtx[1] != nullptr) {
      // Saves the per-view pointers, not the matrices behind them, and only when there are two
      // separate sets to swap.
      log.save(mtx->mDrawMtx[0], sizeof(Q3DMtx34*) * mtx->mViewCount);
      log.save(mtx->mDrawMtx[1], sizeof(Q3DMtx34*) * mtx->mViewCount);
      log.save(mtx->mNrmMtx[0], sizeof(Q3DMtx33*) * mtx->mViewCount);
      log.save(mtx->mNrmMtx[1], sizeof(Q3DMtx33*) * mtx->mViewCount);
    }
    log.save(model->mInternalView, sizeof(model->mInternalView));
    // Comes after the saves above because the draw changes those fields in models that are not
    // blended too. From here on the model must still have the data and buffer it was captured
    // with.
    if (c.interpolable == 0 || model->mModelData != c.data || mtx != c.mtx) continue;
    const ModelEntry* p = previous.find(model);
    // Different joint or envelope counts would make the two pool sections differ in layout.
    if (p == nullptr || p->interpolable == 0 || p->data != c.data || p->mtx != c.mtx || p->joints != c.joints ||
        p->envelopes != c.envelopes) {
      continue;
    }
    const float* pv = &previous.pool[p->first];
    const float* cv = &current.pool[c.first];
    if (squaredDistance(pv, cv) > kTeleportSquared) continue;
    // Offset 15 is the first joint matrix. A model may stand still by its base matrix and yet jump
    // through its joints.
    if (c.joints > 0 && squaredDistance(pv + 15, cv + 15) > kTeleportSquared) continue;
    const std::size_t values = valueCount(c);
    // A model at rest already holds the right values, so it needs neither saving nor writing and
    // is not counted as lerped.
    if (sameMatrices(pv, cv, values)) continue;
    log.save(model->mBaseMtx, sizeof(model->mBaseMtx));
    log.save(model->mBaseScale, sizeof(model->mBaseScale));
    log.save(mtx->mJointMtx, sizeof(Q3DMtx34) * c.joints);
    if (c.envelopes != 0) log.save(mtx->mEnvMtx, sizeof(Q3DMtx34) * c.envelopes);
    lerpMatrix(pv, cv, alpha, &model->mBaseMtx[0][0]);
    for (int k = 0; k < 3; ++k) model->mBaseScale[k] = pv[12 + k] + (cv[12 + k] - pv[12 + k]) * alpha;
    for (std::uint16_t j = 0; j < c.joints; ++j) {
      lerpMatrix(pv + 15 + 12 * j, cv + 15 + 12 * j, alpha, &mtx->mJointMtx[j][0][0]);
    }
    // The envelopes follow the last joint: with 20 joints they start at 15 + 240 = 255.
    const float* pe = pv + 15 + 12 * c.joints;
    const float* ce = cv + 15 + 12 * c.joints;
    for (std::uint16_t e = 0; e < c.envelopes; ++e) {
      lerpMatrix(pe + 12 * e, ce + 12 * e, alpha, &mtx->mEnvMtx[e][0][0]);
    }
    ++counters.lerped;
  }
}

void interpolateCameras(const Snapshot& previous, const Snapshot& current, float alpha, RestoreLog& log) {
  for (int i = 0; i < current.cameraCount; ++i) {
    const CameraRecord& c = current.cameras[i];
    Camera* camera = c.camera;
    // Skips a viewport that was given another camera after the capture.
    if (c.viewport->mCamera != camera || camera->mViewMatrix == nullptr) continue;
    // The whole camera first, so it is put back last, over everything.
    log.save(static_cast<void*>(camera), sizeof(Camera));
    // The view matrix is reached through a pointer, so the camera's own bytes do not include it.
    log.save(camera->mViewMatrix->mMatrix, sizeof(camera->mViewMatrix->mMatrix));
    log.save(camera->mSavedViewMatrix.mMatrix, sizeof(camera->mSavedViewMatrix.mMatrix));
    log.save(&camera->mFieldOfView, sizeof(camera->mFieldOfView));
    float view[12];
    // Starts from the captured current view, which is also what gets written when no earlier
    // record matches or the camera has cut.
    std::memcpy(view, c.view, sizeof(view));
    float projection = c.projection;
    for (int j = 0; j < previous.cameraCount; ++j) {
      const CameraRecord& p = previous.cameras[j];
      if (p.viewport != c.viewport || p.camera != camera) continue;
      float pe[3], ce[3];
      eyeOf(p.view, pe);
      eyeOf(c.view, ce);
      const float dx = ce[0] - pe[0], dy = ce[1] - pe[1], dz = ce[2] - pe[2];
      // The view direction is the matrix's third row.
      const float turn = p.view[8] * c.view[8] + p.view[9] * c.view[9] + p.view[10] * c.view[10];
      // With unit directions the dot product is the cosine of the turn, so a larger value means a
      // smaller turn. Beyond either limit the frame shows the new view at once.
      if (dx * dx + dy * dy + dz * dz <= kCameraJumpSquared && turn >= kCameraTurnCos) {
        for (int v = 0; v < 12; ++v) view[v] = p.view[v] + (c.view[v] - p.view[v]) * alpha;
        projection = p.projection + (c.projection - p.projection) * alpha;
      }
      break;
    }
    // Both matrices get the same view, so that whichever one is read fits the frame.
    std::memcpy(camera->mViewMatrix->mMatrix, view, sizeof(view));
    std::memcpy(camera->mSavedViewMatrix.mMatrix, view, sizeof(view));
    camera->mFieldOfView = projection;
  }
}

}  // namespace SmoothPresent
