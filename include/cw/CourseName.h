// File: cw/CourseName.h
//
// The course name (scene 10014): while a course loads, its animated name
// over a black cover, one of four courses each with its own archive and
// layout. The game pokes the record: reveal (the cover fades out in
// 0.3 s) and close (the main step ends 3 s later; the cover stays unless
// it was revealed). Like the floor title the scene loads no archive of
// its own: it takes the course's archive the game loaded before. An index
// outside 0 ... 3 shows course 0. Game thread.
#pragma once

#include <cstdint>

#include "Screen/TableScene.h"
#include "T2DScreen/T2DScreen.h"
#include "cw/DispMembers.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenAnims.h"

class QKRArchive;
class Q2DMaterial;

namespace cw::newScreen {

class ObjCourseName : public ::Screen::ObjBase {
 public:
  static constexpr float kFadeInSeconds = 1.0f;
  static constexpr float kFadeOutSeconds = 0.2f;
  static constexpr float kCloseDelay = 3.0f;
  // The pixel-engine word of the cut-out panes' materials, from its low
  // byte up: blend, inverse destination alpha over destination alpha.
  static constexpr std::uint32_t kCutOutBlend = 0x00060701;

  ObjCourseName(const char* name, int course) : mCourse(course) { setName(name); }
  ~ObjCourseName() override;

  // The step every phase runs; true once the close delay has run out.
  bool updateCourse();

  int mCourse = 0;
  cw::Screen::DispMemberCourseName mOwnRecord;
  cw::Screen::DispMemberCourseName* mRecord = nullptr;
  T2DScreen::Mgr_tuning* mScreen = nullptr;
  cw::Screen::AnimGroup* mAnims = nullptr;
  float mFadeTime = 0.0f;
  float mFadeRatio = 0.0f;
  float mCloseDelay = kCloseDelay;
  bool mClosing = false;
  // Fades out in 0.3 s once revealed.
  cw::Screen::CoverFade mCover{0.3f};

 protected:
  void onCreate(QKRArchive* archive) override;
  bool onStart(const ::Screen::StartSceneArg*) override;
  bool onEnd(const ::Screen::EndSceneArg*) override;
  bool updateFadeIn() override;
  bool updateMain() override { return updateCourse(); }
  void finishMain() override { mFadeTime = 0.0f; }
  bool updateFadeOut() override;
  void onDraw(Graphics& graphics) override;
};

// The course name's scene: a record of another member stops the game with
// "DispMember ERR!\n"; the archive's absence as the floor title's.
class CourseName : public ::Screen::TableScene {
 public:
  CourseName() : TableScene(*::Screen::findSceneEntry(10014)) {}
  ~CourseName() override;
  void doCreateObj(QKRArchive* archive) override;

  // The course shown for a record's index.
  static int courseOf(std::int32_t index) { return index >= 0 && index <= 3 ? index : 0; }
  // "res_course_name0N.szs" of the course shown for that index.
  static const char* getArchiveName(std::int32_t index);

  QKRArchive* mArchive = nullptr;
  ObjCourseName* mCourseObject = nullptr;
};

// Writes a pixel-engine word (type in the low byte, then the source and
// destination factors and the logic operation) into a material.
void setPixelSetting(Q2DMaterial* material, std::uint32_t word);

}  // namespace cw::newScreen
