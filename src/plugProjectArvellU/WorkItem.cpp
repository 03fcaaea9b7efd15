// The item kinds' shared files and records.
#include "Game/BaseItem.h"

#include <cmath>

#include "Game/CollPart.h"
#include "Game/MapMgr.h"
#include "Game/Platform.h"
#include "Game/Route.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "TSSystem/SysIF.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/ShapeModel.h"

namespace Game {

// Holds what the work items share: logs of effects and system sounds, the archive and model of an
// item kind, distance sums for round work areas, and null-tolerant loaders. The model path runs
// from mount through loadModel to createModel, and a step that fails hands null on to the next.
std::vector<std::string>& itemEffectLog() {
  static std::vector<std::string> log;
  return log;
}

std::vector<std::uint32_t>& itemSystemSeLog() {
  static std::vector<std::uint32_t> log;
  return log;
}

void playItemSystemSe(std::uint32_t id) {
  itemSystemSeLog().push_back(id);
  TSSystem::playSystemSe(id);
}

void recordItemEffect(const char* name) { itemEffectLog().emplace_back(name); }

ItemModelFiles::~ItemModelFiles() {
  // The animation manager is deleted while the archive is still mounted; the dismount comes last.
  delete mAnimMgr;
  if (mArchive != nullptr) mArchive->dismount();
}

void ItemModelFiles::loadModelArchive(const char* path, const char* model, std::uint32_t flags) {
  mArchive = ItemFiles::mount(path);
  mModelData = ItemFiles::loadModel(mArchive, model, flags);
  if (mModelData == nullptr) return;
  mModelData->allocSharedDisplayLists(0x40000);
  mModelData->makeSharedDisplayLists();
}

// Gives a new model on each call over the one shared mModelData, or null when the load failed.
SysShape::Model* ItemModelFiles::createModel() {
  return mModelData != nullptr ? new SysShape::Model(mModelData, 0x20000, 2) : nullptr;
}

namespace RoundWork {

bool vectorField(const Vector3f& centre, float radius, const Sys::Sphere& sphere, Vector3f& out) {
  const Vector3f d = centre - sphere.mPosition;
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // With radius 10 and the sphere 20 away along x, out is (1, 0, 0), pointing at the centre; at 10
  // or nearer it is zero. The test above zero guards the division when the radius is negative.
  if (distance > radius && distance > 0.0f) {
    out = d * (1.0f / distance);
  } else {
    out = Vector3f(0.0f, 0.0f, 0.0f);
  }
  return true;
}

// The sphere's own radius plays no part: 25 from the centre with radius 10 gives 15, and a point
// inside gives a negative distance.
float workDistance(const Vector3f& centre, float radius, const Sys::Sphere& sphere) {
  const Vector3f d = centre - sphere.mPosition;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) - radius;
}

}  // namespace RoundWork

namespace ItemFiles {

QKRArchive* mount(const char* path) { return QKRArchive::mount(path, QKRArchive::kMountMem, nullptr, 1); }

Q3DModelData* loadModel(QKRArchive* archive, const char* name, std::uint32_t flags) {
  if (archive == nullptr) return nullptr;
  void* file = archive->loadByPath(name);
  const std::int32_t bytes = file != nullptr ? archive->dataSize(file) : 0;
  // A missing file counts as 0 bytes, so one test on the size covers both a missing and an empty
  // file.
  return bytes > 0 ? Q3DModelLoader::loadModel(file, static_cast<std::uint32_t>(bytes), flags) : nullptr;
}

SysShape::AnimMgr* loadAnimMgr(QKRArchive* texts, const char* name, QKRArchive* models, Q3DModelData* data) {
  if (texts == nullptr || models == nullptr) return nullptr;
  return SysShape::AnimMgr::load(texts, name, models, data, nullptr);
}

CollPartFactory* loadCollision(QKRArchive* texts, const char* name) {
  return texts != nullptr ? CollPartFactory::load(texts, name) : nullptr;
}

Platform* loadPlatform(QKRArchive* texts, const char* name, char code) {
  if (texts == nullptr) return nullptr;
  auto* platform = new Platform();
  if (platform == nullptr) return nullptr;
  if (!platform->load(texts, name)) {
    // The half-made platform is deleted here because the caller gets null and could not free it.
    delete platform;
    return nullptr;
  }
  platform->setTriangleCode(code);
  return platform;
}

PlatAttacher* loadPlatAttacher(QKRArchive* texts, const char* name, char code) {
  if (texts == nullptr) return nullptr;
  PlatAttacher* attacher = PlatAttacher::load(texts, name);
  if (attacher != nullptr) attacher->setTriangleCode(code);
  return attacher;
}

bool readParms(const char* path, Parameters& block) {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(path, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) return false;
  RamStream stream(file, static_cast<int>(size));
  stream.setTextMode();
  block.read(stream);
  // The stream reads straight from this buffer, so it is freed after the block has been read. On a
  // failed load the block keeps its former values.
  QKRHeap::freeFromAnyHeap(file);
  return true;
}

WayPoint* nearestWayPoint(const Vector3f& position) {
  if (mapMgr == nullptr || mapMgr->mRouteMgr == nullptr) return nullptr;
  WPSearchArg arg(position, nullptr, false, 10.0f);
  return mapMgr->mRouteMgr->getNearestWayPoint(arg);
}

SysShape::Model* lockModel(SysShape::Model* model) {
  Q3DModel* kit = model != nullptr ? model->mModel : nullptr;
  if (kit == nullptr) return model;
  // The matrices are calculated and the material lists built before the packets are locked. The
  // model comes back either way, so the call can wrap a creation that may give null.
  kit->calc();
  kit->makeMaterialDisplayLists();
  kit->lockMaterialPackets();
  return model;
}

}  // namespace ItemFiles

}  // namespace Game
