// The base of 2D scenes: archive load, objects, start, end and drawing.
#include "Screen/screenScene.h"

#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRArchive.h"
#include "Screen/screenMgr.h"
#include "cw/DispMember.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace Screen {

namespace {
constexpr const char* kFile = "src\\sysVTU\\screenScene";
}  // namespace

// The dummy record is built inside the scene's own buffer, so mDispMember points at a valid record
// before a real one is set.
SceneBase::SceneBase() { mDispMember = new (mDispMemberBuffer) cw::Screen::DispMemberDummy(); }

SceneBase::~SceneBase() { forgetObjects(); }

// Unlinks the objects without deleting them: their memory goes with the heap or resource group
// that holds them.
void SceneBase::forgetObjects() {
  while (CNode* n = mObjects.getChild()) n->remove();
}

void SceneBase::setPort(Graphics& graphics) { graphics.setOrtho2D(); }

bool SceneBase::setDefaultDispMember() {
  mDispMember = new (mDispMemberBuffer) cw::Screen::DispMemberDummy();
  return true;
}

void SceneBase::addObject(ObjBase* object, QKRArchive* archive) {
  // Linked before create, so that create can already reach the scene's member and pad through the
  // owner.
  mObjects.add(object, this);
  object->create(archive);
}

ObjBase* SceneBase::searchObj(const char* name) { return mObjects.search(this, name); }

// These requests pass through the manager, so they follow its queue; without an owner they return
// false.
bool SceneBase::setScene(SetSceneArg* arg) { return mOwner != nullptr && mOwner->setScene(arg); }
bool SceneBase::startScene(StartSceneArg* arg) { return mOwner != nullptr && mOwner->startScene(arg); }
bool SceneBase::endScene(EndSceneArg* arg) { return mOwner != nullptr && mOwner->endScene(arg); }

void SceneBase::setColorBG(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  if (mOwner != nullptr) mOwner->setColorBG(r, g, b, a);
}

Controller* SceneBase::getGamePad() const {
  T2_ASSERT(kFile, mOwner != nullptr && mOwner->mController != nullptr);
  return mOwner != nullptr ? mOwner->mController : nullptr;
}

// Takes a record that is the scene's own or contains its sub-member, and refuses others. The
// dummy's ids put the default record back instead of copying.
bool SceneBase::setDispMember(cw::Screen::DispMemberBase* member) {
  if (member == nullptr) return false;
  if (member->isId(cw::Screen::DispMemberDummy::kOwner, cw::Screen::DispMemberDummy::kMember)) {
    return setDefaultDispMember();
  }
  // A record whose sub-member is the scene's is copied whole: the scene's
  // objects find their sub-member in the copy.
  const bool accepted =
      member->isId(getOwnerID(), getMemberID()) || member->getSubMember(getOwnerID(), getMemberID()) != nullptr;
  if (!accepted || member->getSize() > kDispMemberSize) return false;
  // The scene's own record is already in the buffer, and memcpy must not copy a block onto itself.
  if (member == mDispMember) return true;
  std::memcpy(mDispMemberBuffer, static_cast<void*>(member), member->getSize());
  mDispMember = reinterpret_cast<cw::Screen::DispMemberBase*>(mDispMemberBuffer);
  mDispMember->clearSubMember();
  return true;
}

// Goes back to the newest remembered scene. The entry supplies the type and the member for the
// request, and moves to the free list after setScene has accepted it, so a refusal leaves the
// history as it was.
bool SceneBase::setChildScene() {
  if (mOwner == nullptr) return false;
  CNode* newest = mOwner->getHistory().getChild();
  if (newest == nullptr) return false;
  auto* info = static_cast<SceneInfoList*>(newest);
  SetSceneArg arg(info->mSceneType, reinterpret_cast<cw::Screen::DispMemberBase*>(info->mDispMember), false, true);
  prepareBack(&arg);
  if (!mOwner->setScene(&arg)) return false;
  info->remove();
  mOwner->getFreeHistory().add(info);
  return true;
}

// Requests the archive and returns without waiting for it; update does the rest. A scene with no
// resource name gets an empty path, which tells update to create the objects without an archive.
void SceneBase::load() {
  prepareLoad();
  mLoadStart = System::getTime();
  mCommand.setCallback(&mLoadCallback);
  const char* name = getResName();
  if (name == nullptr || name[0] == '\0') {
    mArchivePath[0] = '\0';
  } else {
    cw::Screen::makeScreenPath(mArchivePath, sizeof mArchivePath, name);
    T2_ASSERT(kFile, Resource::gResMgr2D != nullptr);
    if (Resource::gResMgr2D != nullptr) Resource::gResMgr2D->loadResource(&mCommand, mArchivePath);
  }
  mState = kLoading;
}

void SceneBase::update() {
  switch (mState) {
    case kLoading: {
      if (mArchivePath[0] == '\0') {
        doCreateObj(nullptr);
        mState = kLoaded;
        break;
      }
      // The scene stays in kLoading and is asked again next frame.
      if (!mCommand.isFinished()) break;
      void* data = mCommand.getData();
      T2_ASSERT(kFile, data != nullptr);
      if (data == nullptr) break;
      // The scene's objects are made in the resource node's group, so they
      // go with the archive, not on the small scene heap.
      mCommand.beginUseHeap();
      // Read after beginUseHeap, because the size of data is asked from the heap that is current
      // at this point. endUseHeap must follow on each path from here.
      QKRHeap* heap = QKRHeap::getCurrentHeap();
      const std::int32_t size = heap->getSize(data);
      QKRArchive* archive =
          size > 0 ? QKRArchive::mountMemory(data, static_cast<std::uint32_t>(size), heap, 1) : nullptr;
      T2_ASSERT(kFile, archive != nullptr);
      if (archive != nullptr) doCreateObj(archive);
      mCommand.endUseHeap();
      mState = kLoaded;
      break;
    }
    case kRunning:
      doUpdate();
      // The list reports true when its objects are all idle. An empty list does so at once, so a
      // scene without objects ends in its first running update.
      if (mObjects.update()) mState = kEnded;
      break;
    default: break;
  }
}

bool SceneBase::start(const StartSceneArg* arg) {
  // Relies on the order of the states: those before kLoaded can't be started.
  if (mState < kLoaded) return false;
  mState = kRunning;
  return doStart(arg);
}

bool SceneBase::end(const EndSceneArg* arg) {
  // A scene that was never started has nothing to fade out and ends at once. A loading one
  // refuses, which keeps the end command queued.
  switch (mState) {
    case kNew:
    case kLoaded: mState = kEnded; return true;
    case kLoading: return false;
    default: return doEnd(arg);
  }
}

void SceneBase::draw(Graphics& graphics) {
  T2_ASSERT(kFile, mState <= kEnded);
  // An ended scene is still drawn until it is replaced, so the screen doesn't lose it in the
  // frames between.
  if (mState < kRunning || mState > kEnded) return;
  setPort(graphics);
  mObjects.draw(graphics);
}

bool SceneBase::confirmSetScene(const SceneArgBase* arg) {
  // The objects are asked first; if one refuses, the scene's own hook isn't called.
  return mObjects.confirmSetScene(arg) && onConfirmSetScene(arg);
}
bool SceneBase::confirmStartScene(const StartSceneArg* arg) {
  return mObjects.confirmStartScene(arg) && onConfirmStartScene(arg);
}
bool SceneBase::confirmEndScene(const EndSceneArg* arg) {
  return mObjects.confirmEndScene(arg) && onConfirmEndScene(arg);
}

// The objects' view of their scene.
cw::Screen::DispMemberBase* ObjBase::getDispMember() const {
  return mOwner != nullptr ? mOwner->getDispMember() : nullptr;
}

Controller* ObjBase::getGamePad() const {
  T2_ASSERT(kFile, mOwner != nullptr);
  return mOwner != nullptr ? mOwner->getGamePad() : nullptr;
}

}  // namespace Screen
