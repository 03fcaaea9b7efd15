// The course name and special item screens as the game opens and pokes
// them: which course an index shows, the cut-out pane's move and blend,
// the black cover under close and reveal, the fatal records and a missing
// archive; the special item's area handed over on the first draw only,
// a null callback, and a second open refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/CourseName.h"
#include "cw/SpecialItem.h"
#include "cw/TitleArchive.h"
#include "plugProjectCorwentU/TitleScreenFixture.h"
#include "TSSystem/SceneMgr.h"
#include "sysVTU/Delegate.h"

namespace {

using cw::newScreen::CourseName;
using cw::newScreen::ObjCourseName;
using cw::newScreen::ObjSpecialItem;

std::string tagText(std::uint64_t tag) {
  std::string text;
  for (int shift = 56; shift >= 0; shift -= 8) {
    const char c = static_cast<char>(tag >> shift & 0xFF);
    if (c != '\0') text += c;
  }
  return text;
}

std::string childTags(const Q2DPane* pane) {
  std::string tags;
  for (const Q2DPane* child = pane->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    tags += tagText(child->getTag()) + (child->isVisible() ? " " : "(hidden) ");
  }
  return tags;
}

class EventScreenTest : public title_test::TitleScreenTest {
 protected:
  void SetUp() override {
    // Course 1's layout has no cut-out pane.
    for (int course = 0; course < 4; ++course) {
      extraFiles_.emplace_back(std::string("/new_screen/eng/") + CourseName::getArchiveName(course),
                               test_support::course_name_archive(course, course != 1));
    }
    TitleScreenTest::SetUp();
  }
  void TearDown() override {
    mgr()->reset();
    courseArchive_.release();
    TitleScreenTest::TearDown();
  }
  // Opens the course name the way the story's load does: its archive
  // first.
  ObjCourseName* openCourse(std::int32_t index) {
    EXPECT_TRUE(courseArchive_.load(CourseName::getArchiveName(index))) << index;
    record_ = cw::Screen::DispMemberCourseName();
    record_.mCourseIndex = index;
    screens_->openCourseName(record_);
    settle();
    return object<ObjCourseName>("course name screen");
  }
  cw::Screen::DispMemberCourseName* shown() {
    return static_cast<cw::Screen::DispMemberCourseName*>(mgr()->getDispMember());
  }

  cw::Screen::TitleArchive courseArchive_;
  cw::Screen::DispMemberCourseName record_;
};

TEST_F(EventScreenTest, EachIndexShowsItsCourseAndAnyOtherCourseZero) {
  struct Case {
    std::int32_t index;
    int course;
  };
  // Negative indices are not the story's, but show course 0 as 7 does.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {7, 0}, {-1, 0}, {INT32_MIN, 0}};
  for (const Case& c : cases) {
    EXPECT_STREQ(CourseName::getArchiveName(c.index), CourseName::getArchiveName(c.course));
    ObjCourseName* name = openCourse(c.index);
    ASSERT_NE(name, nullptr) << c.index;
    EXPECT_EQ(name->mCourse, c.course) << c.index;
    const Q2DPane* picture = name->mScreen->findByTag(Q2DTag("Pc_name"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getTranslateX(), 120.0f + 10.0f * static_cast<float>(c.course)) << "its own layout";
    screens_->endCourseName();
    settle();
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EventScreenTest, TheCutOutMovesLastAndHidesTheEffectsAndALayoutWithoutItKeepsItsOrder) {
  struct Case {
    std::int32_t course;
    const char* children;
  };
  // The screen is the root: the cut-out goes after the layout's top pane.
  const Case cases[] = {{0, "Nroot nuki_tex | Pc_name efect_00(hidden) efect_01(hidden) "},
                        {1, "Nroot | Pc_name efect_00 efect_01 "}};
  for (const Case& c : cases) {
    ObjCourseName* name = openCourse(c.course);
    ASSERT_NE(name, nullptr);
    const Q2DPane* top = name->mScreen->getFirstChild();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(childTags(name->mScreen) + "| " + childTags(top), c.children) << c.course;
    // Every pane of the three that is there blends by destination alpha.
    for (const char* tag : {"nuki_tex", "efect_00", "efect_01"}) {
      auto* pane = static_cast<Q2DPicture*>(name->mScreen->findByTag(Q2DTag(tag)));
      if (pane == nullptr) continue;
      ASSERT_NE(pane->getMaterial(), nullptr) << tag;
      const std::uint8_t* blend = pane->getMaterial()->mPixelBlock.mBlend;
      EXPECT_EQ((std::vector<int>{blend[0], blend[1], blend[2], blend[3]}), (std::vector<int>{1, 7, 6, 0})) << tag;
    }
    EXPECT_EQ(
        static_cast<Q2DPicture*>(name->mScreen->findByTag(Q2DTag("Pc_name")))->getMaterial()->mPixelBlock.mBlend[1], 4)
        << "the name keeps its own blend";
    screens_->endCourseName();
    settle();
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EventScreenTest, ACloseWithoutRevealKeepsTheCoverAndARevealFadesItInAThirdOfASecond) {
  struct Case {
    bool reveal;
    int coverAtEnd;
  };
  for (const Case c : {Case{false, 255}, Case{true, 0}}) {
    ObjCourseName* name = openCourse(2);
    ASSERT_NE(name, nullptr);
    for (int f = 0; f < 70; ++f) frame();
    EXPECT_EQ(name->getState(), 2) << "fade-in over after 1 s";
    int revealFrames = 0;
    if (c.reveal) {
      screens_->holdCourseName();
      for (; name->mCover.mAlpha != 0 && revealFrames < 60; ++revealFrames) frame();
      EXPECT_NEAR(revealFrames, 18, 1);
    }
    // Any nonzero byte is a request.
    if (c.reveal) {
      screens_->closeCourseName();
    } else {
      shown()->mCloseRequest = 7;
    }
    int frames = 0;
    for (; !mgr()->isSceneFinished() && frames < 600; ++frames) {
      frame();
      if (!mgr()->isSceneFinished()) {
        EXPECT_EQ(name->mCover.mAlpha, c.coverAtEnd) << frames;
      }
    }
    EXPECT_TRUE(mgr()->isSceneFinished());
    EXPECT_NEAR(frames, 181 + 12, 3) << "3 s after the close, then the 0.2 s fade";
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EventScreenTest, ARecordOfAnotherKindOrAMissingArchiveStops) {
  cw::Screen::DispMemberFloor floor;
  Screen::SetSceneArg wrong(10014, &floor, true);
  ASSERT_TRUE(mgr()->setScene(&wrong));
  mgr()->startScene(nullptr);
  settle();
  ASSERT_FALSE(panics_.messages().empty());
  EXPECT_EQ(panics_.messages().back(), "DispMember ERR!\n") << "after the framework's own report";
  panics_.messages().clear();
  ASSERT_TRUE(mgr()->reset());

  // Nothing loaded: the story's load would not open it.
  courseArchive_.release();
  record_.mCourseIndex = 3;
  screens_->openCourseName(record_);
  settle();
  EXPECT_EQ(panics_.only(), "node is NULL!!\n");
  panics_.messages().clear();
  ASSERT_TRUE(mgr()->reset());

  cw::Screen::TitleArchive missing;
  EXPECT_FALSE(missing.load("res_course_name09.szs")) << "not on the disc";
  EXPECT_FALSE(missing.isLoaded());
}

// The sound scene hung under the current one: the screens' own music.
struct MusicScene : TSSystem::Scene {
  MusicScene() : Scene(255) {}
  void startMainSeq() override { ++starts; }
  int starts = 0;
};

// The place callback's calls and the rectangle it got.
struct Place {
  void at(Rectf& rect) {
    ++calls;
    got = rect;
  }
  int calls = 0;
  Rectf got;
};

TEST_F(EventScreenTest, TheSpecialItemHandsItsAreaOverOnTheFirstDrawOnly) {
  Place place;
  Delegate1<Place, Rectf&> callback(&place, &Place::at);
  auto* music = new MusicScene();
  sound_->soundScene()->setChild(music);
  // The first record asks for the screen's music, the second not.
  for (const bool withCallback : {true, false}) {
    cw::Screen::DispMemberSpecialItem record;
    record.mPlaceCallback = withCallback ? &callback : nullptr;
    record.mSoundCue = withCallback ? 1 : 0;
    cw::Screen::DispMemberGround ground;
    screens_->openGround(ground);
    settle();
    screens_->openSpecialItem(record);
    settle();
    auto* item = object<ObjSpecialItem>("special item screen");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->mScreen->findByTag(Q2DTag("item"))->isVisible());
    for (int f = 0; f < 30; ++f) frame();
    EXPECT_EQ(item->mFirstDraw, !withCallback);
    EXPECT_FLOAT_EQ(item->mFadeRatio, 1.0f);
    // Where it is drawn: the tuned screen's offset (-15.2, -15.2) moves
    // it.
    EXPECT_FLOAT_EQ(item->mAreaRect.x0, 154.8f);
    EXPECT_FLOAT_EQ(item->mAreaRect.y0, 94.8f);
    EXPECT_FLOAT_EQ(item->mAreaRect.x1, 454.8f);
    EXPECT_FLOAT_EQ(item->mAreaRect.y1, 354.8f);

    // A second open while it runs is refused: the same screen goes on.
    cw::Screen::DispMemberSpecialItem again;
    again.mSoundCue = 7;
    screens_->openSpecialItem(again);
    settle();
    EXPECT_EQ(object<ObjSpecialItem>("special item screen"), item);
    EXPECT_EQ(static_cast<cw::Screen::DispMemberSpecialItem*>(mgr()->getDispMember())->mSoundCue, withCallback ? 1 : 0);
    screens_->closeSpecialItem();
    settle();
    EXPECT_EQ(screens_->getSceneType(), 10000u);
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(place.calls, 1);
  EXPECT_EQ(music->starts, 1);
  music->detach();
  delete music;
  EXPECT_FLOAT_EQ(place.got.x0, 154.8f);
  EXPECT_FLOAT_EQ(place.got.y1, 354.8f);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
