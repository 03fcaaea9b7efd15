// Screen objects and the object list of a scene.
#include "Screen/screenObj.h"

#include <cstring>

#include "Quarto/Q2D/Q2DPrint.h"
#include "Quarto/QUtility/QUTRomFont.h"
#include "Screen/screenArg.h"
#include "sysVTU/System.h"

namespace Screen {

namespace {
constexpr const char* kFile = "src\\sysVTU\\screenObj";
}  // namespace

IObjBase::~IObjBase() = default;

ObjBase::ObjBase() { setName("No Name"); }

ObjBase::~ObjBase() { remove(); }

// Steps one state at a time and returns true just when the object is already idle. The call that
// finishes the fade-out still returns false, so the object reports itself done one update later.
bool ObjBase::update() {
  switch (mState) {
    case kIdle: return true;
    case kFadeIn:
      if (updateFadeIn()) {
        finishFadeIn();
        mState = kMain;
      }
      return false;
    case kMain:
      if (updateMain()) {
        finishMain();
        mState = kFadeOut;
      }
      return false;
    case kFadeOut:
      if (updateFadeOut()) {
        finishFadeOut();
        mState = kIdle;
      }
      return false;
    default: return false;
  }
}

void ObjBase::draw(Graphics& graphics) {
  if (mState != kIdle) onDraw(graphics);
}

// A repeated start during the fade-in is accepted without a second onStart, so a start that
// another object refused can be sent to the whole list again.
bool ObjBase::start(const StartSceneArg* arg) {
  switch (mState) {
    case kIdle:
      if (!onStart(arg)) return false;
      mState = kFadeIn;
      return true;
    case kFadeIn: return true;
    default: return false;
  }
}

// An end during the fade-in is refused, so the request stays queued until the object reaches
// kMain. An immediate end skips the fade-out updates but still runs finishMain and finishFadeOut,
// each once.
bool ObjBase::end(const EndSceneArg* arg) {
  const bool immediate = arg != nullptr && arg->mImmediate;
  switch (mState) {
    case kMain:
      if (!onEnd(arg)) return false;
      finishMain();
      if (immediate) {
        finishFadeOut();
        mState = kIdle;
      } else {
        mState = kFadeOut;
      }
      return true;
    case kFadeOut:
      if (immediate) {
        finishFadeOut();
        mState = kIdle;
      }
      return true;
    case kIdle: return true;
    case kFadeIn: return false;
    default: T2_ASSERT(kFile, false); return false;
  }
}

// An object gets one owner for its life; a second call leaves the first in place.
void ObjBase::setOwner(SceneBase* owner) {
  T2_ASSERT(kFile, mOwner == nullptr);
  if (mOwner != nullptr) return;
  mOwner = owner;
}

// The default drawing shows the object's name, and nothing when there is no system font.
void ObjBase::onDraw(Graphics&) {
  if (sys == nullptr || sys->mRomFont == nullptr) return;
  Q2DPrint print(sys->mRomFont, 0.0f);
  print.print(100.0f, 100.0f, "%s", getName());
}

void ObjList::add(ObjBase* object, SceneBase* owner) {
  object->setOwner(owner);
  CNode::add(object);
}

namespace {
template <typename F>
bool every(CNode* list, F f) {
  // Calls f on each object even after one returns false, so a refusal by the first doesn't keep
  // the rest from being updated or started. An empty list gives true.
  bool all = true;
  for (CNode* n = list->getChild(); n != nullptr;) {
    // Read before the call, so f may unlink its own object.
    CNode* next = n->getNext();
    if (!f(static_cast<ObjBase*>(n))) all = false;
    n = next;
  }
  return all;
}
template <typename F>
bool untilRefused(CNode* list, F f) {
  // Stops at the first refusal, so later objects aren't asked. The next node is read after the
  // call, so f must leave its object linked.
  for (CNode* n = list->getChild(); n != nullptr; n = n->getNext()) {
    if (!f(static_cast<ObjBase*>(n))) return false;
  }
  return true;
}
}  // namespace

bool ObjList::update() {
  return every(this, [](ObjBase* o) { return o->update(); });
}

void ObjList::draw(Graphics& graphics) {
  every(this, [&](ObjBase* o) {
    o->draw(graphics);
    return true;
  });
}

bool ObjList::start(const StartSceneArg* arg) {
  return every(this, [&](ObjBase* o) { return o->start(arg); });
}

bool ObjList::end(const EndSceneArg* arg) {
  return every(this, [&](ObjBase* o) { return o->end(arg); });
}

bool ObjList::confirmSetScene(const SceneArgBase* arg) {
  return untilRefused(this, [&](ObjBase* o) { return o->confirmSetScene(arg); });
}

bool ObjList::confirmStartScene(const StartSceneArg* arg) {
  return untilRefused(this, [&](ObjBase* o) { return o->confirmStartScene(arg); });
}

bool ObjList::confirmEndScene(const EndSceneArg* arg) {
  return untilRefused(this, [&](ObjBase* o) { return o->confirmEndScene(arg); });
}

// Returns the first object that matches both owner and name, or null. Objects that were never
// renamed share "No Name".
ObjBase* ObjList::search(const SceneBase* owner, const char* name) {
  for (CNode* n = getChild(); n != nullptr; n = n->getNext()) {
    ObjBase* o = static_cast<ObjBase*>(n);
    if (o->getOwner() == owner && std::strcmp(o->getName(), name) == 0) return o;
  }
  return nullptr;
}

}  // namespace Screen
