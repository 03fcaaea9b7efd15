// The world map's course panel.
#include "hd/WorldMapPanel.h"

#include <initializer_list>

#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/Q2D/Q2DTextBox.h"
#include "cw/ScreenTags.h"
#include "TSSystem/SysIF.h"

namespace hd::Screen {

namespace {

// Fills the world map's course panel with the treasure counts, names and completion effects of one
// course and its caves. setup() binds counters, one shared fader and five colour cyclers to the
// screen's panes, keeping collected counts at index 0 and totals at index 1. When the fader has
// gone dark and is enabled, it calls refreshCourse() to swap in the new course, then showNews() to
// announce what changed, then fades in. showNews() relies on the counts refreshCourse() has just
// stored. Cycler 0 serves the course and cyclers 1 to 4 the cave rows, so row i uses cycler 1 + i.
constexpr Rgba kRowColours[3] = {{255, 160, 64, 255}, {255, 255, 96, 255}, {255, 160, 64, 255}};
constexpr Rgba kRowDefault = {0, 173, 182, 255};
// Collected counts slide right when the total beside them is hidden.
constexpr float kCourseShift = 20.0f;
constexpr float kRowShift = 20.0f;

constexpr const char* kCourseNames[4] = {"8390_01", "8391_01", "8392_01", "8393_01"};
// Indexed by course, then row. A row's place here must match the cave's place in the course's cave
// list, because caveId() looks it up by the same row number. "no_data" marks a row without a cave.
constexpr const char* kCaveNames[4][4] = {{"8395_01", "8399_01", "8400_01", "no_data"},
                                          {"8396_01", "8398_01", "8401_01", "8410_01"},
                                          {"8397_01", "8402_01", "8403_01", "8411_01"},
                                          {"8412_01", "8413_01", "8414_01", "no_data"}};
constexpr const char* kNotEntered = "8419_01";
// Spelled out in full because the spelling differs between rows, so rowTag() could not build these
// from one pattern.
constexpr const char* kRowSra[4] = {"P0_sra", "P1_sura", "P2_sura", "P3_sra"};

// Red goes in the top byte and alpha in the lowest: {255, 160, 64, 255} becomes 0xFFA040FF. The
// casts come before the shifts so that a large red value is not shifted into the sign bit of an
// int.
std::uint32_t packed(const Rgba& c) {
  return static_cast<std::uint32_t>(c.r) << 24 | static_cast<std::uint32_t>(c.g) << 16 |
         static_cast<std::uint32_t>(c.b) << 8 | c.a;
}

// "P<i>_c_01" and the like.
std::uint64_t rowTag(const char* pattern, int row) {
  // Eight tag characters and a terminator; zero filling ends shorter tags.
  char tag[9] = {};
  // Each '#' becomes one digit, so row must be 0 to 9 when the pattern has one: "P#_c_01" with row
  // 2 gives "P2_c_01".
  for (int i = 0; i < 8 && pattern[i] != '\0'; ++i) tag[i] = pattern[i] == '#' ? static_cast<char>('0' + row) : pattern[i];
  return Q2DTag(tag);
}

void showCounter(cw::Screen::CallBack_CounterRV* counter, bool shown) {
  if (counter == nullptr) return;
  if (shown) {
    counter->show();
  } else {
    counter->hide();
  }
}

// Moves the whole counter through its mother pane and puts y back to 0. A missing counter or pane
// is skipped.
void moveCounter(cw::Screen::CallBack_CounterRV* counter, float x) {
  if (Q2DPane* mother = counter != nullptr ? counter->getMotherPane() : nullptr) mother->moveTo(x, 0.0f);
}

// Bit 0 of the clear flags decides it. Without play data the debt counts as unpaid.
bool debtRepaid() { return Game::playData != nullptr && (Game::playData->mClearFlags & 1) != 0; }

}  // namespace

// --- The fader ---

void hdUtilFadePaneWM::onHidden() {
  // The content is swapped only here, while the panes are invisible, so the player never sees half
  // of one course and half of the next. refreshCourse() must run first, since showNews() compares
  // the counts it stores.
  if (mEnabled == 1 && mOwner != nullptr) {
    mOwner->refreshCourse();
    mOwner->showNews();
    mFadeState = kFadingIn;
  } else {
    // Fades out again next frame: invisible until enabled.
    mFadeState = kFadingOut;
  }
}

// Returns the fader even when the tag has no pane, so callers can still add others; without a
// screen it returns null.
hdUtilFadePaneWM* makeFadePaneWM(T2DScreen::Mgr* screen, std::uint64_t tag) {
  if (screen == nullptr) return nullptr;
  auto* fader = new hdUtilFadePaneWM();
  if (fader == nullptr) return nullptr;
  if (Q2DPane* pane = screen->addCallBack(tag, fader)) fader->addPane(pane);
  return fader;
}

// --- The row cyclers ---

hdUtilColorAnmWM::hdUtilColorAnmWM(T2DScreen::Mgr* screen, std::uint64_t tag) : hdUtilColorAnm(screen, tag, 3, 100) {
  if (mColours != nullptr) {
    // Copies exactly three colours, matching the count of 3 passed to the base constructor. The
    // first and last are equal, so the cycle ends on the colour it starts with.
    for (int i = 0; i < 3; ++i) mColours[i] = kRowColours[i];
  }
  mDefaultColour = kRowDefault;
  mColour = kRowDefault;
  mEnabled = 0;
  mText = screen != nullptr ? screen->findByTag(tag) : nullptr;
  for (efx2d::T2DCountKira& sparkle : mSparkles) efx2d::onScreenFile(sparkle, 4);
}

// The digits come as total _01, total _02, collected _01, collected _02, the order startComplete()
// counts on when it picks where to sparkle.
void hdUtilColorAnmWM::bindDigits(Q2DPane* const digits[4], cw::Screen::CallBack_CounterRV* collected,
                                  cw::Screen::CallBack_CounterRV* total) {
  for (int i = 0; i < 4; ++i) {
    mDigits[i] = digits[i];
    mSparkles[i].mScale = 1.0f;
  }
  mCollected = collected;
  mTotal = total;
}

void hdUtilColorAnmWM::startComplete(std::uint32_t value) {
  mColour = kRowColours[0];
  // Frame 0 with the cycler enabled is also what makes applyColour() pop the counts.
  mFrame = 0;
  mEnabled = 1;
  auto sparkle = [&](int i) {
    if (mDigits[i] == nullptr) return;
    efx2d::Arg at(paneCentreX(mDigits[i]), paneCentreY(mDigits[i]));
    mSparkles[i].create(&at);
  };
  sparkle(0);
  // One value stands for both numbers, because a row is complete only when collected equals total.
  // At 12 of 12 all four digits sparkle; at 7 of 7 only the two _01 panes do, indices 0 and 2.
  if (value >= 10) {
    sparkle(1);
    sparkle(2);
    sparkle(3);
  } else {
    sparkle(2);
  }
}

void hdUtilColorAnmWM::stopComplete() {
  mEnabled = 0;
  for (efx2d::T2DCountKira& sparkle : mSparkles) sparkle.fade();
  if (mCollected != nullptr) mCollected->setScaleUpMode(false);
  if (mTotal != nullptr) mTotal->setScaleUpMode(false);
}

void hdUtilColorAnmWM::applyColour() {
  // The pane may be a text box or a picture, so its type id is checked before the cast. Other
  // kinds of pane keep their colour.
  if (mText != nullptr && mText->getTypeId() == Q2DTextBox::kTypeId) {
    static_cast<Q2DTextBox*>(mText)->setWhiteColor(packed(mColour));
  } else if (mText != nullptr && mText->getTypeId() == Q2DPicture::kTypeId) {
    static_cast<Q2DPicture*>(mText)->setWhiteColor(packed(mColour));
  }
  // The counts pop each time the cycle starts over.
  if (mEnabled == 1 && mFrame == 0) {
    if (mCollected != nullptr) mCollected->popAll(1.0f);
    if (mTotal != nullptr) mTotal->popAll(1.0f);
  }
}

// --- The panel ---

std::uint64_t WorldMapPanel::caveNameId(int course, int row) {
  // Out-of-range input gives the same id as an empty table slot, so callers need only one test for
  // "no cave here".
  if (course < 0 || course > 3 || row < 0 || row >= kRows) return Q2DTag("no_data");
  return Q2DTag(kCaveNames[course][row]);
}

Q2DPane* WorldMapPanel::pane(const char* tag) const {
  return mScreen != nullptr ? cw::Screen::tagSearch(mScreen, Q2DTag(tag)) : nullptr;
}

void WorldMapPanel::show(const char* tag, bool shown) const {
  if (Q2DPane* p = pane(tag)) p->setVisible(shown);
}

// Walks the course's cave list to the given position. 0 means there is no course info or the list
// is too short, so callers treat 0 as no cave.
std::uint32_t WorldMapPanel::caveId(int row) const {
  if (mCourseInfo == nullptr) return 0;
  int index = 0;
  for (CNode* n = mCourseInfo->mCaveList.getChild(); n != nullptr; n = n->getNext(), ++index) {
    if (index == row) return static_cast<Game::CaveOtakara*>(n)->mCaveId.mId;
  }
  return 0;
}

void WorldMapPanel::setup(T2DScreen::Mgr* screen, QKRArchive* archive) {
  using cw::Screen::setCallBackCounterByTag;
  mScreen = screen;
  if (screen == nullptr) return;
  const bool repaid = debtRepaid();
  mPokos = Game::playData != nullptr ? static_cast<std::uint32_t>(Game::playData->mMoney) : 0;
  show("Nfinal_f", !repaid);
  show("Ncomp_f", repaid);
  if (repaid) {
    mPokoCounter = cw::Screen::setCallBackCounterConst(screen, Q2DTag("Pcomp00"), mPokos, 10, false, true, archive);
  } else {
    mPokoCounter = setCallBackCounterByTag(screen, Q2DTag("Ppoko01"), &mPokos, 5, false, false, archive);
  }
  // The counters are given the addresses of members that refreshCourse() writes later, so the
  // members must live as long as the counters use them.
  mCourseCounters[0] = setCallBackCounterByTag(screen, Q2DTag("Pg_c_01"), &mCourseCollected, 2, false, true, archive);
  mCourseCounters[1] = setCallBackCounterByTag(screen, Q2DTag("Pg_p_01"), &mCourseTotal, 2, false, true, archive);
  for (int i = 0; i < kRows; ++i) {
    mRowCounters[i][0] = setCallBackCounterByTag(screen, rowTag("P#_c_01", i), &mRowCollected[i], 2, false, true, archive);
    mRowCounters[i][1] = setCallBackCounterByTag(screen, rowTag("P#_p_01", i), &mRowTotal[i], 2, false, true, archive);
  }
  mFader = makeFadePaneWM(screen, Q2DTag("Ncave0"));
  if (mFader != nullptr) {
    // All the cave rows, the course name and the totals share one fader, so they vanish and return
    // together.
    for (const char* tag : {"Ncave1", "Ncave2", "Ncave3", "Pc_name", "Ngrand"}) mFader->addPane(pane(tag));
    mFader->mOwner = this;
    // Starts invisible and fading out, so the first content appears by way of onHidden() once the
    // fader is enabled.
    mFader->setAlpha(0);
    mFader->fadeOut();
  }
  const char* const texts[1 + kRows] = {"PICT_045", "Pcave_00", "Pcave_01", "Pcave_02", "Pcave_03"};
  // r 0 is the course itself and r 1 to 4 are cave rows 0 to 3.
  for (int r = 0; r <= kRows; ++r) {
    mCyclers[r] = new hdUtilColorAnmWM(screen, Q2DTag(texts[r]));
    if (mCyclers[r] == nullptr) continue;
    const char* const p1 = r == 0 ? "Pg_p_01" : "P#_p_01";
    const char* const p2 = r == 0 ? "Pg_p_02" : "P#_p_02";
    const char* const c1 = r == 0 ? "Pg_c_01" : "P#_c_01";
    const char* const c2 = r == 0 ? "Pg_c_02" : "P#_c_02";
    Q2DPane* digits[4] = {};
    int k = 0;
    // For the course r - 1 is -1, which does no harm as its patterns contain no '#'.
    for (const char* pattern : {p1, p2, c1, c2}) digits[k++] = cw::Screen::tagSearch(screen, rowTag(pattern, r - 1));
    cw::Screen::CallBack_CounterRV* const* pair = r == 0 ? mCourseCounters : mRowCounters[r - 1];
    mCyclers[r]->bindDigits(digits, pair[0], pair[1]);
  }
}

void WorldMapPanel::refreshCourse() {
  Game::PlayData* data = Game::playData;
  if (mScreen == nullptr || data == nullptr || mCourse < 0 || mCourse > 3) return;
  const int c = mCourse;
  const bool repaid = debtRepaid();
  if (Q2DPane* name = pane("Pc_name")) name->setUserInfo(Q2DTag(kCourseNames[c]));
  mCourseCollected = static_cast<std::uint32_t>(data->getCourseOtakara(c));
  mCourseTotal = static_cast<std::uint32_t>(data->getCourseOtakaraMax(c));
  hdUtilColorAnmWM* course = mCyclers[0];
  if (course != nullptr) course->stopComplete();
  const bool complete = mCourseCollected == mCourseTotal;
  if (course != nullptr) {
    if (complete) {
      course->startComplete(mCourseCollected);
    } else {
      course->stopComplete();
    }
  }
  show("Ngr_fl0", complete);
  // Before the debt is repaid, the total stays hidden until the course is complete, so an
  // unfinished course does not give away how much is left.
  if (repaid || complete) {
    // Its digits too: a course shown before may have hidden them.
    showCounter(mCourseCounters[1], true);
    if (Q2DPane* mother = mCourseCounters[1] != nullptr ? mCourseCounters[1]->getMotherPane() : nullptr) mother->show();
    show("Pg_sra", true);
    moveCounter(mCourseCounters[0], 0.0f);
  } else {
    showCounter(mCourseCounters[1], false);
    show("Pg_sra", false);
    // The wider shift is for two-digit counts: 5 collected moves it by 20, 12 collected by 32.5.
    moveCounter(mCourseCounters[0], mCourseCollected >= 10 ? kCourseShift + 12.5f : kCourseShift);
  }
  for (int i = 0; i < kRows; ++i) {
    hdUtilColorAnmWM* row = mCyclers[1 + i];
    // Stopped before the early continue below, so a row that gets hidden does not keep the
    // previous course's cycle running.
    if (row != nullptr) row->stopComplete();
    const std::uint64_t nameId = caveNameId(c, i);
    Q2DPane* cave = mScreen->findByTag(rowTag("Ncave#", i));
    // A row the course's list has no cave for stays empty like one the
    // names table has none for.
    const std::uint32_t id = caveId(i);
    if (nameId == Q2DTag("no_data") || id == 0) {
      if (cave != nullptr) cave->hide();
      continue;
    }
    if (cave != nullptr) cave->show();
    cw::Screen::CallBack_CounterRV* collected = mRowCounters[i][0];
    cw::Screen::CallBack_CounterRV* total = mRowCounters[i][1];
    // Puts the row back to its full look first: both counts visible and unblanked, unshifted, with
    // the separator showing. The branches below only take things away, so without this reset the
    // previous course's state would remain.
    for (cw::Screen::CallBack_CounterRV* counter : {collected, total}) {
      showCounter(counter, true);
      if (counter != nullptr) counter->setBlank(false);
    }
    moveCounter(collected, 0.0f);
    show(kRowSra[i], true);
    mRowCollected[i] = static_cast<std::uint32_t>(data->getCaveOtakaraNum(c, id));
    mRowTotal[i] = static_cast<std::uint32_t>(data->getCaveOtakaraMax(c, id));
    Q2DPane* name = mScreen->findByTag(rowTag("Pcave_0#", i));
    bool rowComplete = false;
    // An unfinished cave shows the placeholder name. After the debt is repaid its counters stay
    // visible but blank; before that they are hidden along with the separator.
    if (data->isCaveUnfinished(c, id)) {
      if (repaid) {
        for (cw::Screen::CallBack_CounterRV* counter : {collected, total}) {
          if (counter != nullptr) counter->setBlank(true);
        }
      } else {
        showCounter(collected, false);
        showCounter(total, false);
        show(kRowSra[i], false);
      }
      if (name != nullptr) name->setUserInfo(Q2DTag(kNotEntered));
    } else {
      const bool full = mRowCollected[i] == mRowTotal[i];
      // Partly collected with the debt unpaid: only the collected count shows, moved right by 20,
      // or by 31.5 from 10 upwards.
      if (!repaid && !full) {
        moveCounter(collected, mRowCollected[i] >= 10 ? kRowShift + 11.5f : kRowShift);
        showCounter(total, false);
        show(kRowSra[i], false);
      }
      if (name != nullptr) name->setUserInfo(nameId);
      if (full) {
        if (total != nullptr) total->setBlank(false);
        if (row != nullptr) row->startComplete(mRowCollected[i]);
        rowComplete = true;
      }
    }
    if (Q2DPane* mark = mScreen->findByTag(rowTag("Nca_fl#", i))) mark->setVisible(rowComplete);
  }
}

// Places five puffs evenly from corner 0 to corner 3 at their middle height. For x from 100 to 300
// they land at 100, 150, 200, 250 and 300.
void WorldMapPanel::puffAlong(Q2DPane* name) {
  if (name == nullptr) return;
  const Q2DPoint3 left = name->getGlobalCorner(0), right = name->getGlobalCorner(3);
  const float y = (left.y + right.y) * 0.5f;
  const float weights[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
  for (float w : weights) {
    efx2d::T2DChangesmoke puff;
    efx2d::onScreenFile(puff, 4);
    efx2d::Arg at((1.0f - w) * left.x + w * right.x, y);
    puff.create(&at);
  }
}

void WorldMapPanel::showNews() {
  Game::PlayData* data = Game::playData;
  // Leaving early keeps mNewsPending set, so the news waits for a later call.
  if (!mNewsPending || data == nullptr || mScreen == nullptr || mCourse < 0 || mCourse > 3) return;
  const int c = mCourse;
  // Here and below, the current play data is compared with the values kept for the world map; a
  // difference is news.
  const bool pokos = data->mMoney != data->getWorldMapMoney();
  if (pokos && mPokoCounter != nullptr) mPokoCounter->popAll(1.0f);
  bool changed = false, complete = false, newCave = false;
  if (data->getCourseOtakara(c) != data->getWorldMapCourseOtakara(c)) {
    if (mCourseCounters[0] != nullptr) mCourseCounters[0]->popAll(1.0f);
    changed = true;
    // Tested only when the count has changed, so a course that was already complete is not
    // announced again.
    complete = mCourseCollected == mCourseTotal;
  }
  for (int i = 0; i < kRows; ++i) {
    const std::uint32_t id = caveId(i);
    if (caveNameId(c, i) == Q2DTag("no_data") || id == 0) continue;
    if (data->isCaveUnfinished(c, id) != data->isWorldMapCaveUnfinished(c, id)) {
      puffAlong(mScreen->findByTag(rowTag("Pcave_0#", i)));
      newCave = true;
    }
    if (data->getCaveOtakaraNum(c, id) != data->getWorldMapCaveOtakaraNum(c, id)) {
      if (mRowCounters[i][0] != nullptr) mRowCounters[i][0]->popAll(1.0f);
      changed = true;
      if (mRowCollected[i] == mRowTotal[i]) complete = true;
    }
  }
  std::uint32_t sound = 0;
  if (newCave) {
    // A new cave outranks the rest and has its own sound for each combination; completion then
    // beats a changed count, which beats pokos. A new cave with a changed but incomplete count
    // gives kNewCaveChanged.
    sound = complete ? kNewCaveComplete : changed ? kNewCaveChanged : pokos ? kNewCavePokos : kNewCave;
  } else if (complete) {
    sound = kComplete;
  } else if (changed) {
    sound = kChanged;
  } else if (pokos) {
    sound = kPokos;
  }
  if (sound != 0) TSSystem::playSystemSe(sound);
  // Recorded even when it is 0, meaning nothing had changed.
  mLastNews = sound;
  mNewsPending = false;
}

}  // namespace hd::Screen
