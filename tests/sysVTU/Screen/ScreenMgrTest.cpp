// The screen manager with test scenes: requests queued or run at once,
// scene creation on the scene heap after the old scene's objects have
// faded out, results, history, the reports that stop the game, and the
// presentation scope around update and draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/Particle2dMgr.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Screen/screenMgr.h"
#include "Screen/screenScene.h"
#include "cw/DispMember.h"
#include "qstl/os/rng.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "support/rarc_writer.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/ResourceMgr.h"
#include "sysVTU/SystemFixture.h"

namespace {

std::string gLog;

// An object that fades out over `fadeOutFrames` frames and may refuse the
// scene's confirmations; its draw takes a random number.
class TestObj : public Screen::ObjBase {
 public:
  int fadeOutFrames = 0;
  bool refuseStart = false;
  int drawnRand = -1;

 protected:
  bool updateFadeOut() override { return fadeOutFrames-- <= 0; }
  bool onConfirmStartScene(const Screen::StartSceneArg*) override { return !refuseStart; }
  void onDraw(Graphics&) override { drawnRand = qstl::rng::rand(); }
};

class TestMember : public cw::Screen::DispMemberBase {
 public:
  TestMember(std::uint32_t owner, std::uint32_t member, int value) : mOwner(owner), mMember(member), mValue(value) {}
  std::uint32_t getSize() const override { return sizeof(TestMember); }
  std::uint32_t getOwnerID() const override { return mOwner; }
  std::uint32_t getMemberID() const override { return mMember; }
  std::uint32_t mOwner, mMember;
  int mValue;
};

class BigMember : public TestMember {
 public:
  BigMember() : TestMember(cw::Screen::fourCC("TEST"), 1, 0) {}
  std::uint32_t getSize() const override { return 1025; }
};

class TestStart : public Screen::StartSceneArg {
 public:
  explicit TestStart(std::uint32_t type) : mType(type) {}
  std::uint32_t getSceneType() const override { return mType; }
  std::uint32_t getClassSize() const override { return sizeof(TestStart); }
  std::uint32_t mType;
};

class TestScene : public Screen::SceneBase {
 public:
  explicit TestScene(std::uint32_t type) : mType(type) {}
  std::uint32_t getSceneType() const override { return mType; }
  std::uint32_t getOwnerID() const override { return cw::Screen::fourCC("TEST"); }
  std::uint32_t getMemberID() const override { return mType; }
  const char* getResName() const override { return ""; }
  bool keepHistory() override { return mType != 9; }
  void doCreateObj(QKRArchive*) override {
    gLog += "objects" + std::to_string(mType) + " ";
    for (int i = 0; i < 2; ++i) {
      auto* o = new TestObj();
      o->fadeOutFrames = 2 + i;
      addObject(o, nullptr);
    }
  }
  int getResult() override { return mType == 5 ? 55 : Screen::SceneBase::getResult(); }
  TestObj* object(int i) { return static_cast<TestObj*>(mObjects.getChildAt(i)); }
  std::uint32_t mType;
};

int gDestroyed = 0;

// A scene with a screen archive; its objects count their destruction.
class ArchiveScene : public Screen::SceneBase {
 public:
  class Obj : public Screen::ObjBase {
   public:
    ~Obj() override { ++gDestroyed; }
  };
  std::uint32_t getSceneType() const override { return 20; }
  std::uint32_t getOwnerID() const override { return cw::Screen::fourCC("TEST"); }
  std::uint32_t getMemberID() const override { return 20; }
  const char* getResName() const override { return "res_test.szs"; }
  void doCreateObj(QKRArchive* archive) override {
    mArchive = archive;
    mFile = archive != nullptr ? archive->loadByName(0, "a.txt") : nullptr;
    mHeapDuringCreate = QKRHeap::getCurrentHeap();
    addObject(new Obj(), archive);
  }
  QKRArchive* mArchive = nullptr;
  void* mFile = nullptr;
  QKRHeap* mHeapDuringCreate = nullptr;
};

// A scene whose objects are made on another heap than the scene's, as the
// game's may be (on the section's heap, in an archive's group).
QKRHeap* gObjectHeap = nullptr;

class OutsideScene : public TestScene {
 public:
  OutsideScene() : TestScene(21) {}
  void doCreateObj(QKRArchive*) override {
    for (int i = 0; i < 2; ++i) addObject(new (gObjectHeap, 0) TestObj(), nullptr);
  }
};

class TestMgr : public Screen::Mgr {
 public:
  Screen::SceneBase* createScene(std::uint32_t type) override {
    gLog += "create" + std::to_string(type) + " ";
    if (type == 20) return new ArchiveScene();
    if (type == 21) return new OutsideScene();
    return new TestScene(type);
  }
  TestScene* scene() { return static_cast<TestScene*>(getCurrentScene()); }
};

class Particles : public TParticle2dMgr {
 public:
  void killGroup(std::uint8_t group) override { gLog += "kill" + std::to_string(group) + " "; }
};

class ScreenMgr : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    gLog.clear();
    mgr_ = new TestMgr();
  }
  void TearDown() override {
    TParticle2dMgr::sInstance = nullptr;
    QKRDelete(mgr_);
    SystemTest::TearDown();
  }
  // Sets, loads and starts a scene at once.
  void run(std::uint32_t type) {
    Screen::SetSceneArg set(type, nullptr, true);
    ASSERT_TRUE(mgr_->setScene(&set));
    mgr_->update();
    TestStart start(type);
    ASSERT_TRUE(mgr_->startScene(&start));
  }
  TestMgr* mgr_ = nullptr;
  Graphics graphics_;
};

TEST_F(ScreenMgr, ImmediateSceneOnTheSceneHeapAfterClearingTwoDGroups) {
  Particles particles;
  TParticle2dMgr::sInstance = &particles;
  EXPECT_EQ(mgr_->getSceneResult(), -1);
  EXPECT_TRUE(mgr_->isSceneFinished());
  Screen::SetSceneArg set(3, nullptr, true);
  ASSERT_TRUE(mgr_->setScene(&set));
  EXPECT_EQ(gLog, "kill0 kill1 create3 ");
  // The scene lives on the 0x880-byte solid scene heap.
  QKRSolidHeap* heap = mgr_->getSceneHeap();
  ASSERT_NE(heap, nullptr);
  // (The kit scales child heaps for the host's wider pointers.)
  EXPECT_EQ(heap->getHeapSize() + QKRSolidHeap::kObjectReserve,
            (QKRHeap::scaleHeapSize(Screen::Mgr::kSceneHeapSize, QKRHeap::getRootHeap()) & ~15u));
  auto* scene = reinterpret_cast<char*>(mgr_->getCurrentScene());
  EXPECT_GE(scene, heap->getStartAddr());
  EXPECT_LT(scene, heap->getEndAddr());
  EXPECT_TRUE(mgr_->isSceneLoading());
  EXPECT_EQ(mgr_->getSceneResult(), -2);
  // A start while loading is queued and runs once the scene has loaded.
  TestStart start(3);
  EXPECT_TRUE(mgr_->startScene(&start));
  EXPECT_TRUE(mgr_->isSetOrStartPending());
  mgr_->update();
  EXPECT_EQ(mgr_->scene()->getState(), Screen::SceneBase::kLoaded);
  mgr_->update();
  EXPECT_EQ(mgr_->scene()->getState(), Screen::SceneBase::kRunning);
  EXPECT_FALSE(mgr_->isSetOrStartPending());
  EXPECT_EQ(gLog, "kill0 kill1 create3 objects3 ");
  // An immediate end idles the objects; the scene then ends with -3.
  Screen::EndSceneArg end(true);
  EXPECT_TRUE(mgr_->endScene(&end));
  EXPECT_EQ(mgr_->getSceneResult(), -2);
  mgr_->update();
  EXPECT_EQ(mgr_->getSceneResult(), -3);
  EXPECT_TRUE(mgr_->isSceneFinished());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ScreenMgr, ASetWaitsForTheOldObjectsToFadeOut) {
  run(5);
  for (int i = 0; i < 3; ++i) mgr_->update();  // fade in to main
  TestScene* first = mgr_->scene();
  ASSERT_EQ(first->object(1)->getState(), Screen::ObjBase::kMain);
  Screen::SetSceneArg next(6, nullptr, false, true);
  ASSERT_TRUE(mgr_->setScene(&next));
  EXPECT_EQ(mgr_->getActiveCount(), 2);
  EXPECT_TRUE(mgr_->isSetOrStartPending());
  // The end runs; the objects fade out over 3 and 4 frames.
  int frames = 0;
  // The new scene takes the old one's place on the scene heap.
  while (mgr_->getSceneType() == 5 && frames < 20) {
    if (first->getState() == Screen::SceneBase::kEnded) {
      EXPECT_EQ(mgr_->getSceneResult(), 55);
    }
    mgr_->update();
    ++frames;
  }
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(mgr_->getSceneType(), 6u);
  // The left scene is remembered; setChildScene goes back to it.
  ASSERT_NE(mgr_->getHistory().getChild(), nullptr);
  EXPECT_EQ(static_cast<Screen::SceneInfoList*>(mgr_->getHistory().getChild())->mSceneType, 5u);
  mgr_->update();
  Screen::EndSceneArg end(true);
  ASSERT_TRUE(mgr_->setChildScene());
  for (int i = 0; i < 10 && mgr_->getSceneType() != 5; ++i) mgr_->update();
  EXPECT_EQ(mgr_->getSceneType(), 5u);
  // A scene without history empties it.
  run(9);
  EXPECT_EQ(mgr_->getHistory().getChild(), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ScreenMgr, ADroppedScenesObjectsOutliveItUnlinked) {
  // Emptying the scene heap, by a reset or for the next scene, drops the
  // scene without its destructor and leaves objects on other heaps alive.
  gObjectHeap = QKRHeap::getCurrentHeap();
  ASSERT_NE(gObjectHeap, nullptr);
  for (const bool byReset : {true, false}) {
    SCOPED_TRACE(byReset ? "reset" : "next scene");
    run(21);
    ASSERT_NE(mgr_->getSceneHeap(), nullptr);
    ASSERT_NE(mgr_->getSceneHeap(), gObjectHeap);
    TestObj* objects[] = {mgr_->scene()->object(0), mgr_->scene()->object(1)};
    for (TestObj* o : objects) {
      ASSERT_NE(o, nullptr);
      EXPECT_NE(o->getParent(), nullptr);
    }
    if (byReset) {
      ASSERT_TRUE(mgr_->reset());
    } else {
      Screen::SetSceneArg next(8, nullptr, true);
      ASSERT_TRUE(mgr_->setScene(&next));
      for (int i = 0; i < 20 && mgr_->getSceneType() != 8; ++i) mgr_->update();
      ASSERT_EQ(mgr_->getSceneType(), 8u);
    }
    // They no longer point into the emptied heap, so their destructors
    // (unlinking them) touch nothing of the scene that went.
    for (TestObj* o : objects) {
      EXPECT_EQ(o->getParent(), nullptr);
      EXPECT_EQ(o->getNext(), nullptr);
      delete o;
    }
    mgr_->update();  // the next scene loads before the reset
    ASSERT_TRUE(mgr_->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ScreenMgr, ReportsThatStopTheGame) {
  run(4);
  mgr_->scene()->object(0)->refuseStart = true;
  TestStart start(4);
  EXPECT_FALSE(mgr_->startScene(&start));
  EXPECT_EQ(panics_.only(), "can't startScene.\n owner[TEST] member[\x04]\n");
  // A display member over 1,024 bytes is not copied into its command.
  panics_.messages().clear();
  for (int i = 0; i < 3; ++i) mgr_->update();
  BigMember big;
  Screen::SetSceneArg set(7, &big, false);
  ASSERT_TRUE(mgr_->setScene(&set));
  EXPECT_EQ(panics_.only(), "dispMember[TEST] Size over. \n 1025 max:1024");
  // Ten commands: the eleventh request has none.
  panics_.messages().clear();
  mgr_->scene()->object(0)->refuseStart = false;
  for (int i = 0; i < 9; ++i) mgr_->startScene(&start);
  EXPECT_EQ(panics_.only(), "screen command buffer is empty.\n");
  // Each stop names the manager's or the scene's own source.
  ASSERT_FALSE(common_test::PanicCapture::stops().empty());
  EXPECT_EQ(common_test::PanicCapture::stops().back().file, "src\\sysVTU\\screenMgr");
  panics_.messages().clear();
  mgr_->setGamePad(nullptr);
  EXPECT_EQ(mgr_->scene()->getGamePad(), nullptr);
  EXPECT_EQ(panics_.only(), "T2Assert") << "a scene without a controller";
  EXPECT_EQ(common_test::PanicCapture::stops().back().file, "src\\sysVTU\\screenScene");
}

// A scene that asks for its own end once a new scene has been set (its
// end from the set already under way) does not close the new scene.
TEST_F(ScreenMgr, AnEndAskedWhileANewSceneWaitsLeavesTheNewSceneOpen) {
  run(5);
  for (int i = 0; i < 3; ++i) mgr_->update();
  Screen::SetSceneArg next(6, nullptr, false);
  ASSERT_TRUE(mgr_->setScene(&next));
  mgr_->update();
  EXPECT_EQ(mgr_->getActiveCount(), 1) << "the set waits for the old objects";
  Screen::EndSceneArg end;
  EXPECT_TRUE(mgr_->endScene(&end));
  EXPECT_EQ(mgr_->getActiveCount(), 1);
  for (int i = 0; i < 20 && mgr_->getSceneType() != 6; ++i) mgr_->update();
  ASSERT_EQ(mgr_->getSceneType(), 6u);
  TestStart start(6);
  EXPECT_TRUE(mgr_->startScene(&start));
  for (int i = 0; i < 5; ++i) mgr_->update();
  EXPECT_EQ(mgr_->getSceneType(), 6u);
  EXPECT_EQ(mgr_->scene()->getState(), Screen::SceneBase::kRunning);
  // With nothing waiting an end goes on as before.
  EXPECT_TRUE(mgr_->endScene(&end));
  for (int i = 0; i < 10; ++i) mgr_->update();
  EXPECT_EQ(mgr_->scene()->getState(), Screen::SceneBase::kEnded);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ScreenMgr, DisplayMembersReachTheirScene) {
  TestMember member(cw::Screen::fourCC("TEST"), 2, 42);
  Screen::SetSceneArg set(2, &member, true);
  ASSERT_TRUE(mgr_->setScene(&set));
  auto* copied = static_cast<TestMember*>(mgr_->getDispMember());
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, &member);
  EXPECT_EQ(copied->mValue, 42);
  mgr_->update();
  EXPECT_EQ(mgr_->scene()->object(0)->getDispMember(), copied);
  // Another scene's member is refused and reported.
  TestMember wrong(cw::Screen::fourCC("OTHR"), 2, 1);
  Screen::SetSceneArg other(3, &wrong, true);
  ASSERT_TRUE(mgr_->setScene(&other));
  EXPECT_EQ(panics_.only(), "to   [TEST] [\x03]\nfrom [OTHR] [\x02]\n");
  EXPECT_TRUE(mgr_->scene()->getDispMember()->isId(cw::Screen::DispMemberDummy::kOwner,
                                                   cw::Screen::DispMemberDummy::kMember));
}

TEST_F(ScreenMgr, TheArchiveLoadsThroughTheResourceManagerAndHoldsTheObjects) {
  test_support::RarcWriter archive("res_test");
  archive.add("a.txt", {'h', 'i'});
  kit().insertDisc({{"/new_screen/eng/res_test.szs", archive.build()}});
  gDestroyed = 0;
  Screen::SetSceneArg set(20, nullptr, true);
  ASSERT_TRUE(mgr_->setScene(&set));
  auto* scene = static_cast<ArchiveScene*>(mgr_->getCurrentScene());
  EXPECT_STREQ(scene->mArchivePath, "/new_screen/eng/res_test.szs");
  EXPECT_TRUE(mgr_->isSceneLoading());
  ASSERT_TRUE(Resource::gResMgr2D->sync(&scene->mCommand, true));
  mgr_->update();
  EXPECT_EQ(scene->getState(), Screen::SceneBase::kLoaded);
  ASSERT_NE(scene->mArchive, nullptr);
  ASSERT_NE(scene->mFile, nullptr);
  EXPECT_EQ(std::memcmp(scene->mFile, "hi", 2), 0);
  // The objects are made in the archive's node group of the resource
  // heap, not on the small scene heap, and go with the archive.
  EXPECT_EQ(scene->mHeapDuringCreate, scene->mCommand.mNode->mHeap);
  Screen::ObjBase* object = scene->searchObj("No Name");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(QKRHeap::findFromRoot(object), Resource::gResMgr2D->mHeap);
  EXPECT_TRUE(mgr_->reset());
  EXPECT_EQ(gDestroyed, 1);
  EXPECT_EQ(mgr_->getCurrentScene(), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ScreenMgr, UpdateAndDrawLeaveTheSimulationStreamAlone) {
  qstl::rng::srand(1234);
  const int first = qstl::rng::rand();
  const int second = qstl::rng::rand();
  qstl::rng::srand(1234);
  EXPECT_EQ(qstl::rng::rand(), first);
  run(8);
  mgr_->update();
  mgr_->draw(graphics_);
  EXPECT_NE(mgr_->scene()->object(0)->drawnRand, -1);
  EXPECT_EQ(qstl::rng::rand(), second);
}

}  // namespace
