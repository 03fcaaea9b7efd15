// Animation lists and the animators: key events, loops, the end, blends
// and their failures.
#include "sysVTU/ShapeAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/Q3D/Q3DAnm.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"
#include "support/lz_writers.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/StreamFixtures.h"

namespace {

using common_test::PanicCapture;
using common_test::TextReader;
using SysShape::AnimInfo;
using SysShape::AnimMgr;
using SysShape::Animator;
using SysShape::KeyEvent;

// Feeds animation lists to the animators and checks which frames and key events come out. List
// reads a text list into an AnimMgr and gives its entries TestAnm objects that carry just a
// length, so most tests need no animation file. Animators advance by a step per animate call and
// report passed events to a Recorder, whose strings the tests compare. Failures go through
// PanicCapture, which records the message and lets the test go on. The disc test instead builds
// real heaps, an archive and a disc.
struct TestAnm : Q3DAnmTransform {
  explicit TestAnm(int frames) { mFrameMax = static_cast<std::int16_t>(frames); }
  void getTransform(std::uint16_t, Q3DTransformInfo*) const override {}
};

struct Recorder : SysShape::MotionListener {
  void onKeyEvent(const KeyEvent& e) override {
    // The format is step:type@frame#id, so "11:7@10#0" means that the event of type 7 at frame 10
    // of entry 0 arrived during step 11.
    events.push_back(std::to_string(step) + ":" + std::to_string(e.mType) + "@" +
                     std::to_string(e.mFrame) + "#" + std::to_string(e.mAnimId));
  }
  // The recorder does not advance this itself: a test sets it before animating, and it stays 0
  // otherwise, as in "0:2000@1#65535".
  int step = 0;
  std::vector<std::string> events;
};

// A list read from text with a test animation of the given length each.
struct List {
  // Needs at least as many lengths as the text has entries, because the first loop indexes frames
  // without a bounds check.
  explicit List(const std::string& text, std::vector<int> frames) : reader(text) {
    mgr.read(reader.stream());
    int i = 0;
    for (AnimInfo* info = mgr.getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
      anms.emplace_back(frames[i++]);
    }
    i = 0;
    for (AnimInfo* info = mgr.getFirstInfo(); info != nullptr; info = info->getNextInfo()) {
      // Addresses are taken in a second pass, since emplace_back in the first may move the
      // vector's storage and leave earlier pointers dangling.
      info->mAnm = &anms[i++];
    }
  }
  TextReader reader;
  AnimMgr mgr;
  std::vector<TestAnm> anms;
};

// The count comes first, then per entry a label, a file name and pairs of frame and type closed by
// -1. "10 7" is an event of type 7 at frame 10; types 0 and 1 mark the start and end of a loop.
const char* kList =
    "3\n"
    "walk walk.bck 10 7 20 8 -1\n"
    "loop loop.bck 5 0 30 1 -1\n"
    "still still.bck -1\n";

TEST(AnimMgr, ReadsEntriesEventsAndIds) {
  List list(kList, {40, 40, 40});
  AnimInfo* walk = list.mgr.getAnimInfo(0);
  ASSERT_NE(walk, nullptr);
  EXPECT_STREQ(walk->mLabel, "walk");
  EXPECT_STREQ(walk->getName(), "walk.bck");
  EXPECT_EQ(walk->getEventByType(8)->mFrame, 20);
  EXPECT_EQ(list.mgr.getAnimInfo(2)->getFirstEvent(), nullptr) << "only the -1";
  EXPECT_EQ(list.mgr.mNextId, 3);
  EXPECT_EQ(list.mgr.getAnimInfo(3), nullptr);

  PanicCapture panic;
  // The closing -1 is missing, so the search for another event runs into the end of the text.
  TextReader cut("1\nwalk walk.bck 10 7 20 8\n");
  AnimMgr broken;
  broken.read(cut.stream());
  EXPECT_EQ(PanicCapture::messages().back(), "reached eof\n");

  char path[64];
  struct Case {
    const char* folder;
    const char* name;
    const char* sound;
  };
  // The name is cut at its first dot, not its last: "a.b.bca" gives "a.bas". Without a dot nothing
  // is appended, and a null folder adds neither prefix nor slash.
  for (const Case& c : {Case{"anim", "walk.bck", "anim/walk.bas"}, Case{nullptr, "a.b.bca", "a.bas"},
                        Case{nullptr, "plain", "plain"}}) {
    AnimMgr::makeSoundPath(path, sizeof path, c.folder, c.name);
    EXPECT_STREQ(path, c.sound);
  }
}

class AnimDiscTest : public kit_test::KitTest {};

// The list comes whole from the disc (stored and Yaz0-packed alike) into
// the system heap and is freed there after reading; the animations come
// from the archive.
TEST_F(AnimDiscTest, ListsLoadFromTheDiscAndTheirImageIsFreed) {
  QKRExpHeap* root = kit().createRoot();
  QKRHeap::makeCurrent(root);
  // Order gives the heaps their roles: the first one created under the root becomes the system
  // heap, and the later one ends up current. The two asserts below confirm this before anything
  // relies on it.
  QKRExpHeap* systemHeap = QKRExpHeap::create(0x80000, root, false);
  QKRHeap::makeCurrent(root);
  QKRExpHeap* gameHeap = QKRExpHeap::create(0x200000, root, false);
  ASSERT_EQ(QKRHeap::getSystemHeap(), systemHeap);
  ASSERT_EQ(QKRHeap::getCurrentHeap(), gameHeap);

  const std::string list = "2\nwalk walk.bck 10 7 -1\nturn turn.bck 3 9 12 8 -1\n";
  const std::vector<std::uint8_t> text(list.begin(), list.end());
  const std::vector<std::uint8_t> walk = test_support::sample_animation("bck1");
  std::vector<std::uint8_t> turn = walk;
  // The count is a 16-bit value with its high byte first, so the bytes 0 and 33 read as 33. The
  // differing lengths later show which file an entry received.
  turn[0x20 + 10] = 0, turn[0x20 + 11] = 33;  // 33 frames instead of 20
  test_support::RarcWriter archiveFile("arc");
  // The list says just "turn.bck" while the file lies under anim/, so loading also proves that a
  // bare name is found inside a folder.
  archiveFile.add("walk.bck", walk).add("anim/turn.bck", turn);
  kit().insertDisc({{"/user/Test/list.txt", text},
                    {"/user/Test/packed.txt", test_support::yaz0_compress(text)},
                    {"/user/Test/arc.szs", archiveFile.build()}});
  QKRArchive* archive = QKRArchive::mount("/user/Test/arc.szs", QKRArchive::kMountMem, gameHeap, 1);
  ASSERT_NE(archive, nullptr);

  for (const char* path : {"/user/Test/list.txt", "/user/Test/packed.txt"}) {
    // Measured anew for each path, so an image left behind by either the stored or the packed load
    // shows up as missing space.
    const std::uint32_t systemFree = systemHeap->getTotalFreeSize();
    AnimMgr* mgr = AnimMgr::loadFromDisc(path, nullptr, archive);
    ASSERT_NE(mgr, nullptr) << path;
    EXPECT_EQ(systemHeap->getTotalFreeSize(), systemFree) << "the image is freed again";
    EXPECT_EQ(QKRHeap::findFromRoot(mgr), gameHeap) << "the list lives on the current heap";
    AnimInfo* first = mgr->getAnimInfo(0);
    AnimInfo* second = mgr->getAnimInfo(1);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_STREQ(second->mLabel, "turn");
    EXPECT_STREQ(second->getName(), "turn.bck");
    EXPECT_EQ(second->getEventByType(8)->mFrame, 12);
    ASSERT_TRUE(first->mAnm != nullptr && second->mAnm != nullptr) << path;
    EXPECT_EQ(first->mAnm->getFrameMax(), 20);
    EXPECT_EQ(second->mAnm->getFrameMax(), 33) << "each entry its own file";
    EXPECT_NE(second->mCalc, nullptr);
    QKRDelete(mgr);
  }
  PanicCapture panic;
  // A missing list is an ordinary result: null comes back and no panic is raised.
  EXPECT_EQ(AnimMgr::loadFromDisc("/user/Test/missing.txt", nullptr, archive), nullptr);
  EXPECT_TRUE(PanicCapture::messages().empty());
}

TEST(Animator, EventsArePassedOnTheFrameAfterAndInOrder) {
  List list(kList, {40, 40, 40});
  Recorder recorder;
  Animator animator;
  animator.mMgr = &list.mgr;
  animator.startAnim(0, &recorder);
  // Frame 10 is reached in step 10 but its event is reported in step 11, when the animator moves
  // on from it. The loop leaves step at 13, which the next events carry.
  for (recorder.step = 1; recorder.step <= 12; ++recorder.step) animator.animate(1.0f);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"11:7@10#0"}));
  // A large step passes the event at 20 and the end at once, in order.
  recorder.events.clear();
  // 12 + 30 = 42 runs past the length of 40, so the frame is held at 39, the last one, while the
  // end event names frame 40.
  animator.animate(30.0f);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"13:8@20#0", "13:1000@40#0"}));
  EXPECT_EQ(animator.mFrame, 39.0f);
  animator.animate(1.0f);
  EXPECT_EQ(recorder.events.size(), 2u) << "the end is reported once";
  // Joints pose at whole frames.
  animator.setCurrFrame(3.75f);
  animator.animate(0.5f);
  EXPECT_EQ(list.anms[0].getFrame(), 4.0f);
  // List assigns mAnm alone, so there is no calculator to return.
  EXPECT_EQ(animator.getCalc(), nullptr);
  // setFrameByKeyType: an event's frame, or the last frame for the end.
  animator.setFrameByKeyType(8);
  EXPECT_EQ(animator.mFrame, 20.0f);
  animator.setFrameByKeyType(KeyEvent::kAnimationEnd);
  EXPECT_EQ(animator.mFrame, 39.0f);
}

TEST(Animator, LoopsJumpBackUnlessDisabled) {
  for (bool disabled : {false, true}) {
    List list(kList, {40, 40, 40});
    Recorder recorder;
    Animator animator;
    animator.mMgr = &list.mgr;
    animator.startAnim(1, &recorder);
    if (disabled) animator.mFlags |= Animator::kLoopsDisabled;
    // Thirty steps reach the loop end at 30, and the 31st passes it and lands on the loop start at
    // 5.
    for (int i = 0; i < 31; ++i) animator.animate(1.0f);
    EXPECT_EQ(animator.mFrame, disabled ? 31.0f : 5.0f) << disabled;
    // One round takes 26 steps, 25 from 5 to 30 and one to jump back. Of the 40 steps 14 remain,
    // giving 5 + 14 = 19; with loops disabled the frame stops at 39.
    for (int i = 0; i < 40; ++i) animator.animate(1.0f);
    EXPECT_EQ(animator.mFrame, disabled ? 39.0f : 19.0f) << disabled;
  }
}

TEST(Animator, FailuresAndExternalMotions) {
  PanicCapture panic;
  // The first entry has a loop end without a loop start; the second has its event at 128000, the
  // frame from which findKeyAt no longer finds keys.
  List list("2\nbad bad.bck 30 1 -1\nfar far.bck 128000 5 -1\n", {40, 40});
  Animator animator;
  animator.mMgr = &list.mgr;
  animator.startAnim(7, nullptr);
  EXPECT_EQ(PanicCapture::only(), "go to hell !\n");
  // Cleared between cases so that only() sees the message of one failure.
  PanicCapture::messages().clear();
  animator.startAnim(0, nullptr);
  // The 31st step passes the loop end at 30, finds no start to return to, panics and puts the
  // frame back to 0.
  for (int i = 0; i < 31; ++i) animator.animate(1.0f);
  EXPECT_EQ(PanicCapture::only(), "mismatch LOOP_START - LOOP_END\n");
  EXPECT_EQ(animator.mFrame, 0.0f);
  EXPECT_EQ(SysShape::findKeyAt(list.mgr.getAnimInfo(1), 0.0f), nullptr) << "128,000 and up";

  PanicCapture::messages().clear();
  animator.startExMotion(list.mgr.getAnimInfo(1));
  EXPECT_EQ(animator.mFlags, Animator::kExternal);
  // The entry does hold an event of type 5, so the panic comes from the motion being external, not
  // from a type that is absent.
  animator.setFrameByKeyType(5);
  EXPECT_EQ(PanicCapture::only(), "ExMotionErr::setFrameByKeyType(5)\n");

  PanicCapture::messages().clear();
  AnimInfo info;
  list.mgr.attach(info, nullptr, nullptr, 0);
  EXPECT_EQ(PanicCapture::only(), "animData null!\n");

  PanicCapture::messages().clear();
  AnimMgr empty;
  SysShape::BlendAnimator blend;
  blend.setAnimMgr(&empty);
  EXPECT_EQ(PanicCapture::only(), "BlendAnimator : at least 1 motion is required!\n");
}

struct Linear : SysShape::BlendFunction {
  // Returning t unchanged makes the expected weight equal to the blend's progress.
  float getValue(float t) override { return t; }
};

TEST(BlendAnimator, BlendsToTheEndOnceAndChecksTheWeight) {
  List list(kList, {40, 40, 40});
  SysShape::BlendAnimator blend;
  blend.setAnimMgr(&list.mgr);
  ASSERT_NE(blend.mBlendCalc, nullptr);
  // Entry 2 plays on the second animator, which is why slot 1 of the blend calculator must hold
  // anms[2].
  blend.mAnimatorB.startAnim(2, nullptr);
  Linear linear;
  Recorder recorder;
  blend.startBlend(&linear, 1.0f, &recorder);
  EXPECT_EQ(blend.getCalc(), blend.mBlendCalc);
  blend.animate(&linear, 0.25f, 1.0f, 1.0f);
  EXPECT_EQ(blend.mBlendCalc->getWeight(1), 0.25f);
  EXPECT_EQ(blend.mBlendCalc->getWeight(0), 0.75f);
  EXPECT_EQ(blend.mBlendCalc->getAnmTransformAt(1), &list.anms[2]);
  // With the call above this makes six steps of 0.25. The fourth reaches 1.0 and reports the end;
  // the other two must neither report again nor push the weight past 1.
  for (int i = 0; i < 5; ++i) blend.animate(&linear, 0.25f, 1.0f, 1.0f);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"0:2000@1#65535"}));
  EXPECT_EQ(blend.mBlendCalc->getWeight(1), 1.0f);
  PanicCapture panic;
  blend.setWeight(1.5f);
  EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\sysShape");
  EXPECT_EQ(PanicCapture::only(), "T2Assert");
  PanicCapture::messages().clear();
  blend.setWeight(-0.25f);
  EXPECT_EQ(PanicCapture::only(), "T2Assert") << "below 0 as above 1";
  // Both refused weights left the earlier value in place.
  EXPECT_EQ(blend.mBlendCalc->getWeight(1), 1.0f);
  blend.endBlend();
  EXPECT_EQ(blend.getCalc(), blend.mAnimatorA.getCalc());
}

}  // namespace
