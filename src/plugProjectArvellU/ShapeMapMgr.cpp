// The ground map: loading the course's map files, its per-frame work, and
// the trace-move and queries over its collision grid.
#include "Game/ShapeMapMgr.h"

#include <cstdio>

#include "Game/Farm.h"
#include "Game/GameLightMgr.h"
#include "Game/GameSystem.h"
#include "Game/RoomMapMgr.h"
#include "Game/Route.h"
#include "Game/SeaMgr.h"
#include "Game/StageList.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "qstl/dvd/dvd.h"
#include "sysCommonU/MapCode.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/OBBTree.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/MaterialAnim.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "vesper/vx/vertex_format.h"

namespace Game {

namespace {

// Loads a course's ground map and answers questions about it. load mounts the course archive and
// builds the model, then adds farms, texture animations, lights, collision, water and map codes,
// and last the route. Height, ray, gather and movement queries share mCollision and its grid, and
// fall back or do nothing while either is missing. traceMove takes a sphere through that grid in
// small steps and pushes it out of the triangles it hits. The frame methods animate and enter the
// model, and drive the farm manager when the game system does not hold it.
constexpr const char* kFile = "shapeMapMgr";
// Kit model flags of the map model's data, its shared display lists
// (single-buffered), the model's packet flags and its material diff lists.
constexpr std::uint32_t kModelDataFlags = 0x20040000u;
constexpr std::uint32_t kSharedListFlags = 0x40000u;
constexpr std::uint32_t kModelFlags = 0x20000u;
constexpr std::uint32_t kModelViews = 2;
constexpr std::uint32_t kDiffListFlags = 512;
// The farm manager's model flags.
constexpr std::uint32_t kFarmModelFlags = 2;
constexpr int kDrawBufferMap = 2;
// As the starting squared distance it is also a range limit for rays: the root is about 3577, so a
// hit farther from the start is not taken.
constexpr float kNoHit = 12800000.0f;

// Passing a null pointer to printf's %s is undefined, so a missing name becomes an empty string.
const char* text(const char* value) { return value != nullptr ? value : ""; }

// A labelled stretch of the load for the heap report.
class HeapStep {
 public:
  // The step ends when the scope is left, by an early return too. The label pointer is kept, not
  // the text, so it must outlive the step; the callers here pass literals.
  explicit HeapStep(const char* label) : mLabel(label) {
    if (sys != nullptr) sys->heapStatusBegin(mLabel);
  }
  ~HeapStep() {
    if (sys != nullptr) sys->heapStatusEnd(mLabel);
  }
  HeapStep(const HeapStep&) = delete;
  HeapStep& operator=(const HeapStep&) = delete;

 private:
  const char* mLabel;
};

// A whole disc file on the current heap, or null when the disc has none.
void* loadDiscFile(const char* path, std::uint32_t& size) {
  // Zeroed first, so the caller has a size of 0 when the file is missing. The callers free the
  // returned bytes with QKRHeap::freeFromAnyHeap.
  size = 0;
  if (qstl::dvd::path_to_entry(path) < 0) return nullptr;
  return QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
}

}  // namespace

ShapeMapMgr::~ShapeMapMgr() {
  // Animators go before the animations they were started on, and the archive goes last because the
  // model and the animations were built from files inside it.
  delete[] mTexAnimators;
  delete[] mTexAnims;
  delete mModel;
  delete mCollision;
  if (mArchive != nullptr) mArchive->dismount();
}

// ---- Loading ----

void ShapeMapMgr::load(CourseInfo* course) {
  MapMgr::load(course);
  if (course == nullptr) return;
  {
    const HeapStep step("map arc");
    mArchive = mountArchive(text(course->mFolder));
  }
  QKRArchive* archive = mArchive;
  if (archive == nullptr) return;
  {
    const HeapStep step("map model");
    loadModel(archive);
  }
  // The later steps need a model: loadTexAnimations goes straight to mModel.
  if (mModel == nullptr) return;
  loadFarms(archive);
  loadTexAnimations(archive);
  if (mModel->mModel != nullptr) mModel->mModel->calc();
  loadLights(*course);
  loadTexts(*course);
  {
    // The route goes after loadTexts: its reader checks links against ground heights from mapMgr,
    // which needs the collision in place when that is this map.
    const HeapStep step("routeInfo");
    loadRoute(*course);
  }
}

// Tries arc.szs, then arc.arc; the report is made once both have failed, and the result is then
// null.
QKRArchive* ShapeMapMgr::mountArchive(const char* folder) {
  char path[256];
  std::snprintf(path, sizeof path, "%s/arc.szs", folder);
  QKRArchive* archive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (archive != nullptr) return archive;
  std::snprintf(path, sizeof path, "%s/arc.arc", folder);
  archive = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1);
  if (archive == nullptr) Sys::panic(kFile, __LINE__, "no map archive %s/arc.szs or arc.arc\n", folder);
  return archive;
}

void ShapeMapMgr::loadModel(QKRArchive* archive) {
  void* file = QKRFileLoader::findResource("model.bmd", archive);
  const std::int32_t size = file != nullptr ? archive->dataSize(file) : 0;
  Q3DModelData* data =
      size > 0 ? Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(size), kModelDataFlags) : nullptr;
  if (data == nullptr) {
    Sys::panic(kFile, __LINE__, "no map model.bmd in %s\n", text(mCourseInfo->mFolder));
    return;
  }
  // The shared lists are put on the model data before a model is made from it, and the material
  // packets are locked last, after their display lists are built.
  data->allocSharedDisplayLists(kSharedListFlags);
  data->makeSharedDisplayLists();
  mModel = new SysShape::Model(data, kModelFlags, kModelViews);
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  Q3DModel& model = *mModel->mModel;
  model.allocDiffDisplayLists(kDiffListFlags);
  model.calc();
  model.makeMaterialDisplayLists();
  model.lockMaterialPackets();
}

void ShapeMapMgr::loadFarms(QKRArchive* archive) {
  Farm::farmMgr = new Farm::FarmMgr(kFarmModelFlags);
  if (Farm::farmMgr != nullptr) Farm::farmMgr->loadFarms(archive);
}

void ShapeMapMgr::loadTexAnimations(QKRArchive* archive) {
  mModel->enableMaterialAnim(0);
  void* files[kMaxTexAnimations];
  std::int32_t sizes[kMaxTexAnimations];
  int count = 0;
  // The files are numbered from 1 without gaps: with texanm_1, texanm_2 and texanm_4 present, two
  // are loaded.
  while (count < kMaxTexAnimations) {
    char name[32];
    std::snprintf(name, sizeof name, "texanm_%d.btk", count + 1);
    void* file = QKRFileLoader::findResource(name, archive);
    if (file == nullptr) break;
    files[count] = file;
    sizes[count] = archive->dataSize(file);
    ++count;
  }
  if (count == 0 || mModel->mModel == nullptr) return;
  mTexAnims = new Sys::MatTexAnimation[count];
  mTexAnimators = new Sys::MatLoopAnimator[count];
  if (mTexAnims == nullptr || mTexAnimators == nullptr) return;
  // Set after both arrays exist, because updateAnimation goes by the count when it indexes
  // mTexAnimators.
  mTexAnimCount = count;
  Q3DModelData* data = mModel->mModel->getModelData();
  for (int i = 0; i < count; ++i) {
    mTexAnims[i].attachResource(files[i], sizes[i] > 0 ? static_cast<std::uint32_t>(sizes[i]) : 0, data);
    mTexAnimators[i].start(&mTexAnims[i]);
  }
}

void ShapeMapMgr::loadLights(const CourseInfo& course) {
  char path[256];
  std::snprintf(path, sizeof path, "%s/light.ini", text(course.mTreshFolder));
  std::uint32_t size = 0;
  void* file = loadDiscFile(path, size);
  if (file == nullptr) return;
  GameLightMgr* lights = gameSystem != nullptr ? gameSystem->getLightMgr() : nullptr;
  if (lights != nullptr) {
    RamStream stream(file, static_cast<int>(size));
    stream.setTextMode();
    lights->read(stream);
  }
  QKRHeap::freeFromAnyHeap(file);
}

void ShapeMapMgr::loadTexts(const CourseInfo& course) {
  char path[256];
  std::snprintf(path, sizeof path, "%s/texts.szs", text(course.mFolder));
  QKRArchive* texts = QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 2);
  if (texts == nullptr) {
    loadCourseFiles(course);
    return;
  }
  {
    const HeapStep step("map collision");
    void* grid = QKRFileLoader::findResource("grid.bin", texts);
    if (grid == nullptr) {
      // A missing grid is reported, but water and map codes are still read.
      Sys::panic(kFile, __LINE__, "no grid.bin in %s\n", path);
    } else {
      readCollision(grid, texts->dataSize(grid));
    }
  }
  {
    const HeapStep step("waterbox");
    if (void* water = QKRFileLoader::findResource("waterbox.txt", texts)) readWaterBoxes(water, texts->dataSize(water));
  }
  // Map codes come after the collision because they are attached to its triangle table.
  if (void* codes = QKRFileLoader::findResource("mapcode.bin", texts)) readMapCodes(codes, texts->dataSize(codes));
  texts->dismount();
}

// A course without "texts.szs" names its collision, water and map-code
// files itself, in its folder.
void ShapeMapMgr::loadCourseFiles(const CourseInfo& course) {
  // Pairs an optional file's name with the member function that reads it; a null name or a file
  // missing from the disc is skipped quietly.
  struct File {
    const char* name;
    void (ShapeMapMgr::*read)(void* bytes, int size);
  };
  char path[256];
  {
    const HeapStep step("map collision");
    std::snprintf(path, sizeof path, "%s/%s", text(course.mFolder), text(course.mCollision));
    std::uint32_t size = 0;
    void* bytes = course.mCollision != nullptr ? loadDiscFile(path, size) : nullptr;
    if (bytes == nullptr) {
      Sys::panic(kFile, __LINE__, "no map collision: neither %s/texts.szs nor %s\n", text(course.mFolder), path);
    } else {
      readCollision(bytes, static_cast<int>(size));
      QKRHeap::freeFromAnyHeap(bytes);
    }
  }
  const File optional[] = {{course.mWaterbox, &ShapeMapMgr::readWaterBoxes},
                           {course.mMapcode, &ShapeMapMgr::readMapCodes}};
  for (const File& file : optional) {
    if (file.name == nullptr) continue;
    std::snprintf(path, sizeof path, "%s/%s", text(course.mFolder), file.name);
    std::uint32_t size = 0;
    void* bytes = loadDiscFile(path, size);
    if (bytes == nullptr) continue;
    (this->*file.read)(bytes, static_cast<int>(size));
    QKRHeap::freeFromAnyHeap(bytes);
  }
}

void ShapeMapMgr::readCollision(void* bytes, int size) {
  delete mCollision;
  mCollision = new MapCollision();
  if (mCollision == nullptr) return;
  RamStream stream(bytes, size);
  // A malformed grid is refused by its reader with a message.
  mCollision->read(stream);
}

void ShapeMapMgr::readWaterBoxes(void* bytes, int size) {
  if (mSeaMgr == nullptr) return;
  RamStream stream(bytes, size);
  // The water file is text, while the collision grid and the map codes are read in the stream's
  // initial mode.
  stream.setTextMode();
  mSeaMgr->read(stream);
}

void ShapeMapMgr::readMapCodes(void* bytes, int size) {
  RamStream stream(bytes, size);
  MapCode::Mgr codes;
  codes.read(stream);
  if (mCollision != nullptr && mCollision->mDivider != nullptr && mCollision->mDivider->mTriangleTable != nullptr &&
      codes.mCodeArray.mObjects != nullptr) {
    codes.attachCodes(mCollision->mDivider->mTriangleTable);
  }
  // The triangles keep copies of the codes.
  codes.mCodeArray.alloc(0);
}

void ShapeMapMgr::loadRoute(const CourseInfo& course) {
  if (course.mRoute == nullptr) return;
  char path[256];
  std::snprintf(path, sizeof path, "%s/%s", text(course.mTreshFolder), course.mRoute);
  std::uint32_t size = 0;
  void* bytes = loadDiscFile(path, size);
  if (bytes == nullptr) return;
  // An existing manager is reused; GameRouteMgr::read drops its old way points.
  if (mRouteMgr == nullptr) mRouteMgr = new GameRouteMgr();
  if (mRouteMgr != nullptr) {
    RamStream stream(bytes, static_cast<int>(size));
    stream.setTextMode();
    mRouteMgr->read(stream);
  }
  QKRHeap::freeFromAnyHeap(bytes);
}

// ---- Per frame ----

bool ShapeMapMgr::drivesFarms() const {
  // False when the game system already holds the farm manager as a node, so that it is not driven
  // from two places.
  return Farm::farmMgr != nullptr && (gameSystem == nullptr || gameSystem->findNode(Farm::farmMgr) == nullptr);
}

void ShapeMapMgr::updateAnimation() {
  if (gameSystem != nullptr && gameSystem->isPausedSoft()) return;
  for (int i = 0; i < mTexAnimCount; ++i) mTexAnimators[i].animate(kTexAnimationSpeed);
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  mModel->mModel->calc();
  // calcMaterial follows the animators so it works from this frame's values, and diffMaterials
  // comes after it to take up the result.
  mModel->mModel->calcMaterial();
  mModel->mModel->diffMaterials();
}

void ShapeMapMgr::doEntry() {
  if (drivesFarms()) Farm::farmMgr->doEntry();
  if (mModel == nullptr || mModel->mModel == nullptr) return;
  if (gameSystem == nullptr) {
    mModel->mModel->entry();
    return;
  }
  gameSystem->setDrawBuffer(kDrawBufferMap);
  mModel->mModel->entry();
  // Put back to 0 so that later entries do not land in the map's buffer.
  gameSystem->setDrawBuffer(0);
}

void ShapeMapMgr::doSetView(int viewportNo) {
  if (mModel != nullptr) mModel->setCurrentViewNo(static_cast<std::uint32_t>(viewportNo));
  if (drivesFarms()) Farm::farmMgr->doSetView(viewportNo);
}

void ShapeMapMgr::doViewCalc() {
  if (drivesFarms()) Farm::farmMgr->doViewCalc();
  if (mModel != nullptr) mModel->viewCalc();
}

// ---- Queries ----

void ShapeMapMgr::getBoundBox(BoundBox& box) {
  if (mCollision == nullptr || mCollision->mDivider == nullptr) return;
  BoundBox map;
  mCollision->getBoundBox(map);
  if (!(map.mMin.x <= map.mMax.x && map.mMin.y <= map.mMax.y && map.mMin.z <= map.mMax.z)) return;
  // The caller's box is grown, not replaced: x 0 to 10 and a map from -5 to 8 give -5 to 10.
  if (map.mMin.x < box.mMin.x) box.mMin.x = map.mMin.x;
  if (map.mMin.y < box.mMin.y) box.mMin.y = map.mMin.y;
  if (map.mMin.z < box.mMin.z) box.mMin.z = map.mMin.z;
  if (map.mMax.x > box.mMax.x) box.mMax.x = map.mMax.x;
  if (map.mMax.y > box.mMax.y) box.mMax.y = map.mMax.y;
  if (map.mMax.z > box.mMax.z) box.mMax.z = map.mMax.z;
}

void ShapeMapMgr::getBoundBox2d(float rect[4]) {
  // Inside out at the start, so the map's own extents replace it; if it is still inside out
  // afterwards, the rectangle becomes four zeros.
  BoundBox box = {Vector3f(kNoHit, kNoHit, kNoHit), Vector3f(-kNoHit, -kNoHit, -kNoHit)};
  getBoundBox(box);
  if (!(box.mMin.x <= box.mMax.x)) box = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
  rect[0] = box.mMin.x;
  rect[1] = box.mMin.z;
  rect[2] = box.mMax.x;
  rect[3] = box.mMax.z;
}

bool ShapeMapMgr::findRayIntersection(RayProbe& ray) {
  ray.mHitPosition = Vector3f(0.0f, 0.0f, 0.0f);
  if (mCollision == nullptr || mCollision->mDivider == nullptr) return false;
  Sys::TriDivider& grid = *mCollision->mDivider;
  const Sys::Segment segment(ray.mStart, ray.mEnd);
  // The radius is the ray's full length, twice what the midpoint needs: for a ray of 100 the
  // sphere reaches 50 past both ends, which leaves room for the ray's thickness.
  Sys::Sphere near((ray.mStart + ray.mEnd) * 0.5f, length(ray.mEnd - ray.mStart));
  float best = kNoHit;
  bool found = false;
  for (CNode* n = grid.findTriangleLists(near); n != nullptr; n = n->getNext()) {
    auto* list = static_cast<Sys::TriIndexList*>(n);
    for (int i = 0; i < list->mCount; ++i) {
      const int index = list->mObjects[i];
      Sys::Triangle& triangle = grid.mTriangleTable->mObjects[index];
      const float ny = triangle.mTrianglePlane.mNormal.y;
      // Walls have a normal y strictly between -0.1 and 0.5: an upright wall with 0 is kept, a
      // floor with 1 and a ceiling with -1 are skipped.
      if (ray.mWallsOnly != 0 && !(ny > -0.1f && ny < 0.5f)) continue;
      Vector3f point;
      if (!triangle.intersectThickSegment(segment, ray.mRadius, point)) continue;
      const float d2 = (point - ray.mStart).sqrMagnitude();
      if (!(d2 < best)) continue;
      best = d2;
      found = true;
      ray.mHitPosition = point;
      ray.mHitNormalY = ny;
      ray.mHitTriangle = &triangle;
      ray.mHitIndex = index;
    }
  }
  // Written on a miss too, so the value the caller put there is not used as a limit.
  ray.mBestDistance2 = best;
  return found;
}

// Gives 0 without a grid. Otherwise the answer is mMaxHeight, which stays at -128000 if the probe
// does not raise it; isWalkable then sees a drop far beyond 25.
float ShapeMapMgr::getHeight(const Vector3f& position) {
  if (mCollision == nullptr || mCollision->mDivider == nullptr) return 0.0f;
  TriangleProbe probe;
  probe.mPosition = position;
  probe.mMinHeight = 128000.0f;
  probe.mMaxHeight = -128000.0f;
  getGroundInfo(probe);
  return probe.mMaxHeight;
}

void ShapeMapMgr::getGroundInfo(TriangleProbe& probe) {
  if (mCollision != nullptr && mCollision->mDivider != nullptr) mCollision->probeTriangle(probe);
}

void ShapeMapMgr::gatherTriangles(TriangleGather& request) {
  if (mCollision != nullptr && mCollision->mDivider != nullptr) mCollision->gatherTriangles(request);
}

int ShapeMapMgr::drawCollisionDebug(Graphics& graphics, const Vector3f& point) {
  graphics.initPrimDraw(nullptr);
  graphics.setPrimColor(255, 10, 255, 50);
  vesper::vx::set_line_width(32, 0);
  if (mCollision == nullptr || mCollision->mDivider == nullptr) return 0;
  Sys::Sphere at(point, 0.0f);
  int count = 0;
  for (CNode* n = mCollision->mDivider->findTriangleLists(at); n != nullptr; n = n->getNext()) {
    count += static_cast<Sys::TriIndexList*>(n)->mCount;
  }
  return count;
}

// ---- Trace-move ----

void ShapeMapMgr::traceMove(MoveInfo& info, float frameTime) {
  // The step count comes from speed, frame time and radius, and must be at least 1 for the
  // division below. With 4 steps, a 1/30 s frame becomes 4 moves of 1/120 s.
  const int steps = RoomMapMgr::subStepCount(length(*info.mVelocity), frameTime, info.mMoveSphere->mRadius, 16);
  const float stepTime = frameTime / static_cast<float>(steps);
  for (int i = 0; i < steps; ++i) traceMoveStep(info, stepTime);
  ++mTraceMoveCalls;
  mTraceMoveSteps += steps;
}

void ShapeMapMgr::traceMoveStep(MoveInfo& info, float stepTime) {
  Sys::Sphere& sphere = *info.mMoveSphere;
  Vector3f& v = *info.mVelocity;
  // Kept because collideSphere takes both the old and the new centre.
  const Vector3f previous = sphere.mPosition;
  sphere.mPosition += v * stepTime;
  if (mCollision == nullptr || mCollision->mDivider == nullptr) return;
  Sys::TriDivider& grid = *mCollision->mDivider;
  Sys::VertexTable& vertices = *grid.mVertexTable;
  Sys::TriangleTable& triangles = *grid.mTriangleTable;
  const float e = info.mBounceFactor;
  // The lists are fetched once, for the moved position. A hit changes the sphere and the velocity
  // at once, so later triangles are tested against the corrected state and their order affects the
  // outcome.
  for (CNode* n = grid.findTriangleLists(sphere); n != nullptr; n = n->getNext()) {
    auto* list = static_cast<Sys::TriIndexList*>(n);
    for (int i = 0; i < list->mCount; ++i) {
      const int index = list->mObjects[i];
      Sys::Triangle& triangle = triangles.mObjects[index];
      if (!triangle.overlapsSphere(sphere)) continue;
      Vector3f normal;
      Vector3f point;
      float depth = 0.0f;
      if (info.mUseCylinder != 0) {
        // Built anew per triangle, since an earlier hit may have moved the sphere.
        const Sys::Cylinder cylinder(sphere.mPosition, info.mCylinderAxis, info.mCylinderLength, sphere.mRadius);
        if (!cylinder.collideTriangle(triangle, depth)) continue;
        normal = triangle.mTrianglePlane.mNormal;
        point = sphere.mPosition;
      } else {
        Sys::SphereTriangleHit hit{};
        hit.mOldPosition = previous;
        hit.mNewPosition = sphere.mPosition;
        hit.mRadius = sphere.mRadius;
        hit.mMode = info.mUseToleranceMode == 1 ? 1 : 0;
        if (!triangle.collideSphere(vertices, hit)) continue;
        normal = hit.mNormal;
        point = hit.mContactPoint;
        depth = hit.mDepth;
      }
      if (info.mHitRecorder != nullptr) info.mHitRecorder->add(triangle, vertices, index);
      // Recorder and callback run before the response, so the velocity and position are still
      // those of the impact.
      if (info.mCallback != nullptr) info.mCallback->invoke(point, normal);
      const float ny = normal.y;
      // With a floor threshold of 0.7 and a wall threshold of 0.3, a normal y of 0.9 is floor and
      // -0.2 is wall; 0.5 is neither, yet still pushes. The last hit of a kind is the one
      // remembered.
      if (ny >= info.mFloorThreshold) {
        info.mFloorTriangle = &triangle;
        info.mFloorNormal = normal;
      } else if (info.mWallThreshold >= (ny < 0.0f ? -ny : ny)) {
        info.mWallTriangle = &triangle;
        info.mWallNormal = normal;
        ++mWallHits;
      }
      // Removes the speed along the normal and returns a share e of it. For v = (3, -10, 0) on a
      // level floor, e = 0 leaves (3, 0, 0) and e = 0.5 gives (3, 5, 0).
      v -= normal * (normal.dot(v) * (e + 1.0f));
      sphere.mPosition += normal * depth;
    }
  }
}

}  // namespace Game
