// Screen objects: the idle, fade-in, main and fade-out machine, its answers
// to start and end, and the object list a scene keeps.
#include <gtest/gtest.h>

#include <string>

#include "Screen/screenArg.h"
#include "Screen/screenObj.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/Graphics.h"

namespace {

// An object whose hooks answer from fields and log their calls.
class LoggedObj : public Screen::ObjBase {
 public:
  // With no name given, setName is never called and the object keeps the name ObjBase gives
  // itself, "No Name".
  explicit LoggedObj(const char* name = nullptr) {
    if (name != nullptr) setName(name);
  }
  std::string log;
  // By default an object accepts everything and finishes either fade in one update. Only mainDone
  // starts false, so an object stays in main until a test ends it or sets the flag.
  bool acceptStart = true, acceptEnd = true, fadeInDone = true, mainDone = false, fadeOutDone = true;
  bool acceptConfirm = true;
  int drawn = 0;
  // Writes the base's state directly and runs no hook, so a test can begin in any state with an
  // empty log.
  void setState(int state) { mState = state; }

 protected:
  bool onStart(const Screen::StartSceneArg*) override { return acceptStart; }
  bool onEnd(const Screen::EndSceneArg*) override { return acceptEnd; }
  bool updateFadeIn() override { return fadeInDone; }
  void finishFadeIn() override { log += "finishFadeIn "; }
  bool updateMain() override { return mainDone; }
  void finishMain() override { log += "finishMain "; }
  bool updateFadeOut() override { return fadeOutDone; }
  void finishFadeOut() override { log += "finishFadeOut "; }
  void onDraw(Graphics&) override { ++drawn; }
  bool onConfirmSetScene(const Screen::SceneArgBase*) override {
    log += "confirm ";
    return acceptConfirm;
  }
};

// Built on the first call and shared by later ones. LoggedObj's onDraw ignores its argument and
// only counts, so nothing is drawn with it.
Graphics& noGraphics() {
  static Graphics graphics;
  return graphics;
}

TEST(ScreenObj, StartAndEndAnswerByState) {
  const Screen::EndSceneArg soft(false), immediate(true);
  // One starting state with what start() and end() should answer, the state each leaves behind and
  // the finish hooks end() runs. From main, a soft end runs finishMain and goes to fade-out, while
  // an immediate one also runs finishFadeOut and lands in idle.
  struct Row {
    int state;
    bool startResult;
    int afterStart;
    bool immediateEnd;
    bool endResult;
    int afterEnd;
    const char* endLog;
  } rows[] = {
      {Screen::ObjBase::kIdle, true, Screen::ObjBase::kFadeIn, false, true, Screen::ObjBase::kIdle, ""},
      {Screen::ObjBase::kFadeIn, true, Screen::ObjBase::kFadeIn, false, false, Screen::ObjBase::kFadeIn, ""},
      {Screen::ObjBase::kMain, false, Screen::ObjBase::kMain, false, true, Screen::ObjBase::kFadeOut,
       "finishMain "},
      {Screen::ObjBase::kMain, false, Screen::ObjBase::kMain, true, true, Screen::ObjBase::kIdle,
       "finishMain finishFadeOut "},
      {Screen::ObjBase::kFadeOut, false, Screen::ObjBase::kFadeOut, false, true, Screen::ObjBase::kFadeOut, ""},
      {Screen::ObjBase::kFadeOut, false, Screen::ObjBase::kFadeOut, true, true, Screen::ObjBase::kIdle,
       "finishFadeOut "},
  };
  // Each row takes two fresh objects because start() can change the state. An idle object that was
  // started would be in fade-in, where end() answers false instead of true.
  for (const Row& r : rows) {
    LoggedObj a;
    a.setState(r.state);
    EXPECT_EQ(a.start(nullptr), r.startResult) << r.state;
    EXPECT_EQ(a.getState(), r.afterStart) << r.state;
    LoggedObj b;
    b.setState(r.state);
    EXPECT_EQ(b.end(r.immediateEnd ? &immediate : &soft), r.endResult) << r.state;
    EXPECT_EQ(b.getState(), r.afterEnd) << r.state << " immediate " << r.immediateEnd;
    EXPECT_EQ(b.log, r.endLog) << r.state;
  }
  // When a hook refuses, the state stays as it was and no finish hook runs, even for an immediate
  // end from main.
  LoggedObj refusing;
  refusing.acceptStart = false;
  EXPECT_FALSE(refusing.start(nullptr));
  EXPECT_EQ(refusing.getState(), Screen::ObjBase::kIdle);
  refusing.setState(Screen::ObjBase::kMain);
  refusing.acceptEnd = false;
  EXPECT_FALSE(refusing.end(&immediate));
  EXPECT_EQ(refusing.getState(), Screen::ObjBase::kMain);
  EXPECT_EQ(refusing.log, "");
}

TEST(ScreenObj, UpdateRunsTheFadesAndAMainThatEndsByItself) {
  LoggedObj o;
  EXPECT_STREQ(Screen::ObjBase().getName(), "No Name");
  // True means there is nothing left to run. An idle object also skips its draw hook, so the count
  // stays 0 below.
  EXPECT_TRUE(o.update());  // idle
  o.draw(noGraphics());
  EXPECT_EQ(o.drawn, 0);
  ASSERT_TRUE(o.start(nullptr));
  o.fadeInDone = false;
  EXPECT_FALSE(o.update());
  EXPECT_EQ(o.getState(), Screen::ObjBase::kFadeIn);
  o.fadeInDone = true;
  EXPECT_FALSE(o.update());
  EXPECT_EQ(o.getState(), Screen::ObjBase::kMain);
  o.mainDone = true;  // ends its main phase in its first main frame
  // One update makes at most one change of phase: fadeOutDone is already true, yet the object
  // stops in fade-out and needs another update to reach idle.
  EXPECT_FALSE(o.update());
  EXPECT_EQ(o.getState(), Screen::ObjBase::kFadeOut);
  o.draw(noGraphics());
  EXPECT_EQ(o.drawn, 1);
  // The update that brings the object back to idle still answers false; the one after it is the
  // first to answer true.
  EXPECT_FALSE(o.update());
  EXPECT_EQ(o.getState(), Screen::ObjBase::kIdle);
  EXPECT_TRUE(o.update());
  EXPECT_EQ(o.log, "finishFadeIn finishMain finishFadeOut ");
}

TEST(ScreenObj, ListUpdatesEveryObjectAndConfirmsUpToTheFirstRefusal) {
  common_test::PanicCapture panics;
  // Made-up addresses that serve only as two distinct, aligned owners to compare. No object lives
  // there, so nothing may read through them.
  auto* owner = reinterpret_cast<Screen::SceneBase*>(alignof(void*) * 2);
  auto* other = reinterpret_cast<Screen::SceneBase*>(alignof(void*) * 4);
  Screen::ObjList list;
  // The third object shares the name "second" on purpose: only its owner tells the two apart, so
  // search has to match both owner and name.
  LoggedObj first("first"), second("second"), third("second");
  list.add(&first, owner);
  list.add(&second, owner);
  third.setOwner(other);
  // Links the object through the base node's add, which takes no owner, so the owner is set by
  // hand first.
  list.CNode::add(&third);
  EXPECT_EQ(first.getOwner(), owner);
  // A second owner is refused.
  first.setOwner(other);
  EXPECT_EQ(panics.only(), "T2Assert");
  ASSERT_FALSE(common_test::PanicCapture::stops().empty());
  EXPECT_EQ(common_test::PanicCapture::stops().back().file, "src\\sysVTU\\screenObj");
  EXPECT_EQ(first.getOwner(), owner);

  EXPECT_EQ(list.search(owner, "second"), &second);
  EXPECT_EQ(list.search(other, "second"), &third);
  EXPECT_EQ(list.search(owner, "third"), nullptr);

  EXPECT_TRUE(list.update());
  ASSERT_TRUE(list.start(nullptr));
  first.fadeInDone = false;
  // Every object is updated even when an earlier one is busy.
  EXPECT_FALSE(list.update());
  EXPECT_EQ(second.getState(), Screen::ObjBase::kMain);
  EXPECT_EQ(first.getState(), Screen::ObjBase::kFadeIn);
  // End is asked of every object: the fading-in one refuses.
  EXPECT_FALSE(list.end(nullptr));
  // The second object moved on although the first, ahead of it in the list, had refused. The null
  // argument acts as a soft end, leading to fade-out and not straight to idle.
  EXPECT_EQ(second.getState(), Screen::ObjBase::kFadeOut);

  // Confirming goes in list order and stops at a refusal: the first object accepts, the second
  // refuses, and the third is never asked, so its log has no "confirm".
  second.acceptConfirm = false;
  EXPECT_FALSE(list.confirmSetScene(nullptr));
  EXPECT_EQ(first.log, "confirm ");
  EXPECT_EQ(second.log, "finishFadeIn finishMain confirm ");
  EXPECT_EQ(third.log, "finishFadeIn finishMain ");
}

}  // namespace
