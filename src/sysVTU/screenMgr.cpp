// The screen manager: queued scene requests, scene creation on the scene
// heap, the history, and the frame's update and draw.
#include "Screen/screenMgr.h"

#include <cstring>

#include "Game/MoviePlayer.h"
#include "Game/Particle2dMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Screen/screenScene.h"
#include "cw/DispMember.h"
#include "qstl/os/rng.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/System.h"

namespace Screen {

namespace {
constexpr const char* kFile = "src\\sysVTU\\screenMgr";

void idText(std::uint32_t id, char out[5]) { cw::Screen::DispMemberBase::idText(id, out); }

// Opens the presentation scope for its life.
struct PresentationScope {
  PresentationScope() { qstl::rng::pres_scope_enter(); }
  ~PresentationScope() { qstl::rng::pres_scope_leave(); }
};
}  // namespace

Mgr* Mgr::sInstance = nullptr;

MgrCommand::MgrCommand() : CNode("MgrCommand") { qstl::os::init_mutex(&mLock); }

MgrCommand::~MgrCommand() = default;

// Copies the request into buffers inside the command, so the caller's argument and member may go
// away while it waits. A null arg or member stays null here, and one too big for its buffer is
// left out after the assert or panic.
void MgrCommand::set(Type type, const SceneArgBase* arg, const cw::Screen::DispMemberBase* member) {
  qstl::os::lock_mutex(&mLock);
  mType = type;
  static const char* const kNames[3] = {"SetScene", "StartScene", "EndScene"};
  // type indexes the table with no range test, so it must be 0, 1 or 2.
  setName(kNames[type]);
  mArg = nullptr;
  if (arg != nullptr) {
    const std::uint32_t size = arg->getClassSize();
    T2_ASSERT(kFile, size <= kArgSize);
    if (size <= kArgSize) {
      std::memcpy(mArgBuffer, static_cast<const void*>(arg), size);
      mArg = reinterpret_cast<SceneArgBase*>(mArgBuffer);
    }
  }
  mDispMember = nullptr;
  if (member != nullptr) {
    const std::uint32_t size = member->getSize();
    if (size > kDispMemberSize) {
      char owner[5];
      idText(member->getOwnerID(), owner);
      Sys::panic(kFile, __LINE__, "dispMember[%s] Size over. \n %d max:%d", owner, static_cast<int>(size),
                 static_cast<int>(kDispMemberSize));
    } else {
      std::memcpy(mDispMemberBuffer, static_cast<const void*>(member), size);
      mDispMember = reinterpret_cast<cw::Screen::DispMemberBase*>(mDispMemberBuffer);
      mDispMember->clearSubMember();
    }
  }
  qstl::os::unlock_mutex(&mLock);
}

void MgrCommand::clear() {
  qstl::os::lock_mutex(&mLock);
  mType = kNone;
  mArg = nullptr;
  mDispMember = nullptr;
  qstl::os::unlock_mutex(&mLock);
}

SceneInfoList::SceneInfoList() : CNode("SceneInfoList") { std::memset(mDispMember, 0xCD, sizeof mDispMember); }

Mgr::Mgr() {
  sInstance = this;
  mActive.setName("active");
  mFree.setName("free");
  // Commands and history entries are arrays inside the manager. Queueing moves them between lists
  // and allocates nothing, so the array sizes bound how many requests can wait and how many scenes
  // can be remembered.
  for (MgrCommand& c : mCommands) mFree.add(&c);
  for (SceneInfoList& h : mHistoryEntries) mFreeHistory.add(&h);
}

// The nodes and the lists that link them are both members, so each node is unlinked before either
// is destroyed.
Mgr::~Mgr() {
  if (sInstance == this) sInstance = nullptr;
  for (MgrCommand& c : mCommands) c.remove();
  for (SceneInfoList& h : mHistoryEntries) h.remove();
}

// Unlinks the first free command. The caller must add it to mActive or return it through giveBack,
// or the pool is one shorter for good.
MgrCommand* Mgr::takeCommand() {
  CNode* n = mFree.getChild();
  if (n == nullptr) {
    Sys::panic(kFile, __LINE__, "screen command buffer is empty.\n");
    return nullptr;
  }
  n->remove();
  return static_cast<MgrCommand*>(n);
}

void Mgr::giveBack(MgrCommand* command) {
  command->remove();
  command->clear();
  mFree.add(command);
}

// With no scene, or for an immediate request over a scene that isn't loading, the new scene is
// made before this returns. An immediate request during loading is queued until loading is over. A
// non-immediate one asks the current scene first, then queues an end and a set, so update closes
// the old scene before it makes the new one.
bool Mgr::setScene(SetSceneArg* arg) {
  if (!arg->mImmediate && mScene != nullptr && !mScene->confirmSetScene(arg)) return false;
  // Taken before the case is known, so an empty pool refuses even a request that could be carried
  // out at once.
  MgrCommand* command = takeCommand();
  if (command == nullptr) return false;
  if (arg->mImmediate && mScene != nullptr && mScene->getState() == SceneBase::kLoading) {
    command->set(MgrCommand::kSet, arg, arg->mDispMember);
    mActive.add(command);
    return true;
  }
  if (!arg->mImmediate && mScene != nullptr) {
    MgrCommand* second = takeCommand();
    if (second == nullptr) {
      // End and set go in as a pair: a lone end would close the scene with nothing to follow it.
      giveBack(command);
      return false;
    }
    command->set(MgrCommand::kEnd, nullptr, nullptr);
    mActive.add(command);
    second->set(MgrCommand::kSet, arg, arg->mDispMember);
    mActive.add(second);
    return true;
  }
  giveBack(command);
  createNewScene(arg, arg->mDispMember);
  return true;
}

bool Mgr::startScene(StartSceneArg* arg) {
  if (mScene != nullptr && !mScene->confirmStartScene(arg)) {
    char owner[5], member[5];
    idText(mScene->getOwnerID(), owner);
    idText(mScene->getMemberID(), member);
    Sys::panic(kFile, __LINE__, "can't startScene.\n owner[%s] member[%s]\n", owner, member);
    return false;
  }
  // With an empty queue the start is tried right now. If the scene refuses, as it does while
  // loading, or older requests wait, the start is queued and update retries it each frame once it
  // is at the head.
  if (mActive.getChild() == nullptr) {
    if (mScene == nullptr) return false;
    if (mScene->start(arg)) return true;
  }
  MgrCommand* command = takeCommand();
  if (command == nullptr) return false;
  command->set(MgrCommand::kStart, arg, nullptr);
  mActive.add(command);
  return true;
}

bool Mgr::endScene(EndSceneArg* arg) {
  if (mScene != nullptr && !mScene->confirmEndScene(arg)) return false;
  if (mActive.getChild() == nullptr) {
    if (mScene == nullptr) return false;
    if (mScene->end(arg)) return true;
  }
  // With a new scene waiting, the current one is on its way out already
  // (a set ends it first, or replaces it at once): queued behind the set,
  // its end would close the new scene instead.
  for (CNode* n = mActive.getChild(); n != nullptr; n = n->getNext()) {
    if (static_cast<MgrCommand*>(n)->mType == MgrCommand::kSet) return true;
  }
  MgrCommand* command = takeCommand();
  if (command == nullptr) return false;
  command->set(MgrCommand::kEnd, arg, nullptr);
  mActive.add(command);
  return true;
}

// Goes back to no scene, no queued requests and no history. A loading scene blocks this;
// dropLoadingScene deals with that state.
bool Mgr::reset() {
  if (mScene != nullptr && mScene->getState() == SceneBase::kLoading) {
    char owner[5], member[5];
    idText(mScene->getOwnerID(), owner);
    idText(mScene->getMemberID(), member);
    Sys::panic(kFile, __LINE__, "can't reset. owner[%s]  member[%s]\n", owner, member);
    return false;
  }
  if (mScene != nullptr) {
    mScene->mCommand.release();
    mScene->forgetObjects();
  }
  mScene = nullptr;
  while (CNode* n = mActive.getChild()) giveBack(static_cast<MgrCommand*>(n));
  while (CNode* n = mHistory.getChild()) {
    n->remove();
    mFreeHistory.add(n);
  }
  // The scene lives on this heap, so its command is released, its objects are unlinked and mScene
  // is cleared before the memory goes.
  if (mSceneHeap != nullptr) mSceneHeap->freeAll();
  return true;
}

void Mgr::dropLoadingScene() {
  if (mScene == nullptr || mScene->getState() != SceneBase::kLoading) return;
  Resource::MgrCommand& command = mScene->mCommand;
  if (command.mMode != Resource::MgrCommand::kIdle && Resource::gResMgr2D != nullptr) {
    // A command that isn't idle is synced before its release, because it is part of the scene
    // being given up.
    Resource::gResMgr2D->sync(&command, true);
  }
  command.release();
  mScene = nullptr;
}

void Mgr::createHeap() {
  if (mSceneHeap != nullptr) return;
  mSceneHeap = QKRSolidHeap::create(kSceneHeapSize, QKRHeap::getCurrentHeap(), true);
  T2_ASSERT(kFile, mSceneHeap != nullptr);
}

// Works in a fixed order: record the old scene, release it, empty the heap, make the new scene,
// give it its member and owner, then load. The old member has to reach the history first, since it
// lies inside the scene that freeAll wipes out.
void Mgr::createNewScene(const SetSceneArg* arg, const cw::Screen::DispMemberBase* member) {
  const std::uint32_t type = arg->getSceneType();
  if (TParticle2dMgr::sInstance != nullptr) {
    TParticle2dMgr::sInstance->killGroup(0);
    TParticle2dMgr::sInstance->killGroup(1);
  }
  createHeap();
  if (mSceneHeap == nullptr) return;
  if (mScene != nullptr) {
    if (arg->mRemember) {
      CNode* n = mFreeHistory.getChild();
      if (n == nullptr) {
        Sys::panic(kFile, __LINE__, "can't create New SceneInfoList.\n");
      } else {
        auto* info = static_cast<SceneInfoList*>(n);
        info->remove();
        info->mSceneType = mScene->getSceneType();
        const cw::Screen::DispMemberBase* current = mScene->getDispMember();
        const std::uint32_t size = current->getSize();
        if (size <= sizeof info->mDispMember) std::memcpy(info->mDispMember, static_cast<const void*>(current), size);
        // The newest entry goes to the head, where setChildScene looks for the scene to go back
        // to.
        mHistory.addHead(info);
      }
    }
    mScene->mCommand.release();
    mScene->forgetObjects();
    mScene = nullptr;
    mSceneHeap->freeAll();
  }
  mHeapFree = QKRHeap::getCurrentHeap() != nullptr ? QKRHeap::getCurrentHeap()->getFreeSize() : 0;
  mResourceFree = Resource::gResMgr2D != nullptr && Resource::gResMgr2D->mHeap != nullptr
                      ? Resource::gResMgr2D->mHeap->getFreeSize()
                      : 0;
  // createScene runs with the scene heap current. The previous heap is put back before the null
  // test, so a failed creation restores it too.
  QKRHeap* previous = QKRHeap::makeCurrent(mSceneHeap);
  SceneBase* scene = createScene(type);
  QKRHeap::makeCurrent(previous);
  if (scene == nullptr) {
    Sys::panic(kFile, __LINE__, "シーンの生成に失敗");
    return;
  }
  mScene = scene;
  scene->mController = mController;
  if (member != nullptr && !scene->setDispMember(const_cast<cw::Screen::DispMemberBase*>(member))) {
    char to[2][5], from[2][5];
    idText(scene->getOwnerID(), to[0]);
    idText(scene->getMemberID(), to[1]);
    idText(member->getOwnerID(), from[0]);
    idText(member->getMemberID(), from[1]);
    Sys::panic(kFile, __LINE__, "to   [%s] [%s]\nfrom [%s] [%s]\n", to[0], to[1], from[0], from[1]);
  }
  // The owner must be set before load, since the scene reaches the manager and the pad through
  // mOwner.
  scene->mOwner = this;
  scene->load();
  // A scene that doesn't keep the history empties it, including the entry just recorded for the
  // scene it replaced.
  if (!scene->keepHistory()) {
    while (CNode* n = mHistory.getChild()) {
      n->remove();
      mFreeHistory.add(n);
    }
  }
}

// Looks at the head command alone, so at most one is carried out by the queue each frame. One that
// can't be done yet stays at the head and holds back those behind it, which keeps an end ahead of
// its set.
void Mgr::update() {
  PresentationScope scope;
  if (auto* command = static_cast<MgrCommand*>(mActive.getChild())) {
    switch (command->mType) {
      case MgrCommand::kStart: {
        auto* arg = static_cast<StartSceneArg*>(command->mArg);
        if (mScene == nullptr) {
          giveBack(command);
          break;
        }
        if (arg != nullptr && arg->getSceneType() != mScene->getSceneType()) {
          Sys::panic(kFile, __LINE__, "Mismatch arg. current scene:%d arg:%d\n",
                     static_cast<int>(mScene->getSceneType()), static_cast<int>(arg->getSceneType()));
        }
        // arg points into the command's buffer, so the command is given back after start has used
        // it. The scene is updated here and again below in the same frame.
        if (mScene->start(arg)) {
          giveBack(command);
          mScene->update();
        }
        break;
      }
      case MgrCommand::kEnd:
        // While end returns false, as it does for a loading scene, the command stays and is tried
        // again next frame.
        if (mScene == nullptr || mScene->end(static_cast<EndSceneArg*>(command->mArg))) giveBack(command);
        break;
      case MgrCommand::kSet: {
        auto* arg = static_cast<SetSceneArg*>(command->mArg);
        const bool loading = mScene != nullptr && mScene->getState() == SceneBase::kLoading;
        const bool ended = mScene == nullptr || mScene->getState() == SceneBase::kEnded;
        // Even an immediate set waits for loading to finish. A non-immediate one also waits for
        // kEnded: behind an end it stays put while the objects fade out, and goes through in the
        // next update after the scene has ended.
        if (arg != nullptr && !loading && (arg->mImmediate || ended)) {
          createNewScene(arg, command->mDispMember);
          giveBack(command);
        } else if (arg == nullptr) {
          giveBack(command);
        }
        break;
      }
      default: giveBack(command); break;
    }
  }
  if (mScene != nullptr) mScene->update();
}

void Mgr::draw(Graphics& graphics) {
  PresentationScope scope;
  if (Game::moviePlayer != nullptr && Game::moviePlayer->isPlaying()) {
    // During a movie the scene has to agree to be drawn; if it doesn't, the background and
    // drawAfter are skipped as well.
    if (mScene == nullptr || !mScene->drawDuringMovie(graphics)) return;
  }
  drawBG(graphics);
  if (mScene != nullptr) mScene->draw(graphics);
  drawAfter(graphics);
}

void Mgr::setGamePad(Controller* controller) {
  mController = controller;
  if (mScene != nullptr) mScene->mController = controller;
}

std::uint32_t Mgr::getSceneType() const { return mScene != nullptr ? mScene->getSceneType() : 0; }

cw::Screen::DispMemberBase* Mgr::getDispMember() const {
  return mScene != nullptr ? mScene->getDispMember() : nullptr;
}

bool Mgr::isSceneLoading() const { return mScene != nullptr && mScene->getState() == SceneBase::kLoading; }

bool Mgr::isSceneFinished() const { return mScene == nullptr || mScene->getState() == SceneBase::kEnded; }

// -1 means no scene and -2 a scene that hasn't ended, so a scene result with either value can't be
// told apart from these.
int Mgr::getSceneResult() const {
  if (mScene == nullptr) return -1;
  if (mScene->getState() != SceneBase::kEnded) return -2;
  return mScene->getResult();
}

// A waiting end doesn't count, so true means that a new scene or a start is still to come.
bool Mgr::isSetOrStartPending() const {
  for (CNode* n = mActive.getChild(); n != nullptr; n = n->getNext()) {
    const int type = static_cast<MgrCommand*>(n)->mType;
    if (type == MgrCommand::kSet || type == MgrCommand::kStart) return true;
  }
  return false;
}

bool Mgr::setDispMember(cw::Screen::DispMemberBase* member) {
  return mScene != nullptr && mScene->setDispMember(member);
}

bool Mgr::setChildScene() { return mScene != nullptr && mScene->setChildScene(); }

}  // namespace Screen
