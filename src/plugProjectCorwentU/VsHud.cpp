// The two-player versus HUD.
#include "cw/VsHud.h"

#include <algorithm>

#include "Quarto/Q2D/Q2DGrafContext.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace cw::newScreen {

namespace {

constexpr const char* kFile = "vsHud";
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kMarbleY[2] = {215.0f, 430.0f};
constexpr float kGhostX = 115.0f;
constexpr float kGhostY[2] = {30.0f, 245.0f};

// The counters watch unsigned values, so the signed field is viewed through the same address and
// not copied.
const std::uint32_t* watch(const std::int32_t* field) { return reinterpret_cast<const std::uint32_t*>(field); }

Q2DPicture* asPicture(Q2DPane* pane) {
  // The type id is tested before the cast, so a pane of another kind comes back as null.
  return pane != nullptr && pane->getTypeId() == Q2DPicture::kTypeId ? static_cast<Q2DPicture*>(pane) : nullptr;
}

// The copy of the source's picture under `root`, or null.
Q2DPicture* copyOf(Q2DPicture* source, Q2DPane* root, float x, float y, const char* stem, int slot) {
  if (source == nullptr || root == nullptr) return nullptr;
  char tag[9] = {};
  for (int i = 0; i < 7 && stem[i] != '\0'; ++i) tag[i] = stem[i];
  // The slot digit is the eighth character of the tag: stem "bd1P_00" with slot 2 gives
  // "bd1P_002". It holds one digit, so slots must stay below 10.
  tag[7] = static_cast<char>('0' + slot);
  return cw::Screen::makeCopyPicture(source, root, x, y, Q2DTag(tag));
}

void setScale(Q2DPane* pane, float s) {
  // Panes may be missing from a layout, so this helper and the next accept null and callers
  // needn't test.
  if (pane != nullptr) pane->setScale(s, s);
}

void setShown(Q2DPane* pane, bool shown) {
  if (pane != nullptr) pane->setVisible(shown);
}

efx2d::Colour rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return efx2d::Colour{r, g, b, 255}; }

}  // namespace

// --- A captain's panel ---

void VsCaptainPanel::setup(T2DScreen::Mgr_tuning* screen, const cw::Screen::NaviStatus* navi,
                           const std::int32_t* colourTotal, QKRArchive* archive) {
  using cw::Screen::setCallBackCounter;
  // Stored before the null tests, because updatePanels() uses it to tell whether the panels were
  // built.
  mScreen = screen;
  if (screen == nullptr || navi == nullptr) return;
  if (auto* tuff = new cw::Screen::CallBack_CatchTuff()) {
    tuff->setup(screen, Q2DTag("tuff"), &navi->mHeldKind, archive);
    if (tuff->mIcon != nullptr) screen->addCallBackPane(tuff->mIcon, tuff);
  }
  // The counters are handed the addresses of the status fields, so the record must stay in place
  // as long as this screen is in use.
  setCallBackCounter(screen, Q2DTag("c_mr"), Q2DTag("c_mc"), Q2DTag("c_ml"), watch(&navi->mSquad), 3, 3, true,
                     archive);
  if (cw::Screen::CallBack_CounterRV* c = setCallBackCounter(screen, Q2DTag("c_lr"), Q2DTag("c_lc"), Q2DTag("c_ll"),
                                                             watch(colourTotal), 3, 3, true, archive)) {
    c->mSeUp = 6184;
    c->mSeDown = 6186;
  }
  const std::int32_t* sprays[2] = {&navi->mSpray0, &navi->mSpray1};
  const char* const right[2] = {"dr_r", "dy_r"};
  const char* const left[2] = {"dr_l", "dy_l"};
  const char* const middle[2] = {"dr_c", "dy_c"};
  const char* const icons[2] = {"toyo_01", "toyo_00"};
  for (int i = 0; i < 2; ++i) {
    // The spray counters show two digits. The left pane's tag is given for the middle position as
    // well, and the real middle pane is hidden below.
    if (cw::Screen::CallBack_CounterRV* c = setCallBackCounter(screen, Q2DTag(right[i]), Q2DTag(left[i]),
                                                               Q2DTag(left[i]), watch(sprays[i]), 3, 2, true, archive)) {
      c->setAlignment(1);
    }
    if (Q2DPane* hidden = screen->findByTag(Q2DTag(middle[i]))) hidden->hide();
    mSprayIcons[i] = cw::Screen::tagSearch(screen, Q2DTag(icons[i]));
    if (mSprayIcons[i] != nullptr) mSprayIcons[i]->setBasePosition(4);
    mWatch.mCountPanes[i] = mSprayIcons[i];
    // The watcher gets pointers to this panel's own icons and scales; update() then applies those
    // scales to the icons.
    mWatch.mWobbles[i] = &mSprayScales[i];
  }
  mGauge = new cw::Screen::CallBack_LifeGauge();
  if (mGauge != nullptr && screen->addCallBack(Q2DTag("back"), mGauge) != nullptr) {
    // Set up only once the gauge has been attached to its pane.
    mGauge->setup(screen, navi, 0);
    mGauge->setCenter(-1.5f, -1.5f);
  }
  cw::Screen::setCallBackDrawAfter(screen, Q2DTag("mete"));
}

void VsCaptainPanel::update(const cw::Screen::NaviStatus& navi) {
  mWatch.mNavi = navi;
  mWatch.update();
  for (int i = 0; i < 2; ++i) setScale(mSprayIcons[i], mSprayScales[i].calc());
}

// --- The HUD ---

bool ObjVs::onStart(const ::Screen::StartSceneArg*) {
  mFadeTime = 0.0f;
  mFadeRatio = 0.0f;
  return true;
}

bool ObjVs::onEnd(const ::Screen::EndSceneArg*) {
  mFadeTime = 0.0f;
  return true;
}

// Builds the panels, then the marbles, then the ghosts. A failure returns early and leaves the
// later panes null, which the update code tolerates.
void ObjVs::onCreate(QKRArchive* archive) {
  cw::Screen::DispMemberBase* member = getDispMember();
  if (member != nullptr && member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberVs::kMember)) {
    mMember = static_cast<cw::Screen::DispMemberVs*>(member);
  } else if (member == nullptr ||
             member->isId(cw::Screen::DispMemberDummy::kOwner, cw::Screen::DispMemberDummy::kMember)) {
    // Without a member, or with the dummy, the HUD runs on its own record, so mMember is null only
    // after the panic below.
    mMember = &mOwnMember;
  } else {
    Sys::panic(kFile, __LINE__, "ERR! in ObjVs Create失敗！\n");
    return;
  }
  const char* const layouts[2] = {"challenge_1P.blo", "challenge_2P.blo"};
  Q2DPane* roots[2] = {};
  for (int p = 0; p < 2; ++p) {
    auto* screen = new (4) T2DScreen::Mgr_tuning();
    if (screen == nullptr || mList.addScreen(layouts[p], screen, cw::Screen::HudScreenList::kLoadOptions, archive) < 0) {
      return;
    }
    mPanels[p].setup(screen, &mMember->mNavi[p], &mMember->mTeamTuffs[p], archive);
    roots[p] = cw::Screen::tagSearch(screen, Q2DTag("ROOT"));
  }
  if (roots[0] == nullptr || roots[1] == nullptr) return;

  // The marbles are copies of the source layout's pictures.
  mMarbleSource = new (4) T2DScreen::Mgr();
  if (mMarbleSource == nullptr) return;
  mMarbleSource->set("b_dama.blo", 0x40000, archive);
  Q2DPicture* yellow = asPicture(cw::Screen::tagSearch(mMarbleSource, Q2DTag("Pb_yello")));
  Q2DPicture* colours[2] = {asPicture(cw::Screen::tagSearch(mMarbleSource, Q2DTag("Pb_blue"))),
                            asPicture(cw::Screen::tagSearch(mMarbleSource, Q2DTag("Pb_red")))};
  Q2DPicture* cup = asPicture(cw::Screen::tagSearch(mMarbleSource, Q2DTag("Pcup")));
  const char* const yellowTags[2] = {"bd1P_00", "bd2P_00"};
  const char* const cupTags[2] = {"bn1P_00", "bn2P_00"};
  const char* const colourTags[2] = {"bw1P_00", "bw2P_00"};
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kSlots; ++i) {
      // Slots are 40 apart, from 460 for the first to 580 for slot 3. Yellow, cup and coloured
      // marble share one place, and updateMarbles() decides which is visible.
      const float x = 460.0f + 40.0f * static_cast<float>(i);
      mYellow[p][i] = copyOf(yellow, roots[p], x, kMarbleY[p], yellowTags[p], i);
      mCup[p][i] = copyOf(cup, roots[p], x, kMarbleY[p], cupTags[p], i);
      mColour[p][i] = copyOf(colours[p], roots[p], x, kMarbleY[p], colourTags[p], i);
      setShown(mColour[p][i], false);
    }
  }

  mGhostSource = new (4) T2DScreen::Mgr();
  if (mGhostSource == nullptr) return;
  mGhostSource->set("obake_icon.blo", 0x40000, archive);
  Q2DPicture* ghost = asPicture(cw::Screen::tagSearch(mGhostSource, Q2DTag("obake")));
  const char* const ghostTags[2] = {"obake1P", "obake2P"};
  for (int p = 0; p < 2; ++p) {
    if (ghost == nullptr) break;
    mGhost[p] = cw::Screen::makeCopyPicture(ghost, roots[p], kGhostX, kGhostY[p], Q2DTag(ghostTags[p]));
    // The ghost starts invisible; updateGhosts() fades it in.
    if (mGhost[p] != nullptr) mGhost[p]->setAlpha(0);
  }
  // Brings the marbles in line with the starting counts without sound or spray.
  updateMarbles(false);
}

void ObjVs::yellowGain(Q2DPane* pane) {
  // The fourth yellow marble sets mFinish before this is called, so it gets no spray here; its
  // effect waits for the celebration.
  if (mFinish == 1 || pane == nullptr) return;
  cw::Screen::screenSound.vsMarble();
  efx2d::ArgScaleColorColor at(0.0f, 0.0f, 1.0f, rgba(231, 231, 87), rgba(207, 207, 0));
  cw::Screen::getPaneCenter(pane, &at.mPosition.x, &at.mPosition.y);
  mSpray.create(&at);
}

void ObjVs::updateMarbles(bool effects) {
  const cw::Screen::DispMemberVs& m = *mMember;
  const float dt = frameTime();
  // A celebration is the shared timer running out in this update: when
  // both players wait on it, both celebrate together.
  const bool timerRunning = mCelebration > 0.0f;
  bool celebrated[2] = {};
  static const efx2d::Colour kOwnColours[2][2] = {{{87, 135, 255, 255}, {32, 32, 255, 255}},
                                                  {{255, 135, 135, 255}, {255, 0, 0, 255}}};
  for (int i = 0; i < kSlots; ++i) {
    float yellowScale[2], colourScale[2];
    for (int p = 0; p < 2; ++p) {
      // The wobbles advance here once per slot and update, whether or not the marble is visible.
      yellowScale[p] = mYellowScale[p][i].calc();
      colourScale[p] = mColourScale[p][i].calc();
      setScale(mColour[p][i], colourScale[p]);
    }
    for (int p = 0; p < 2; ++p) {
      // The coloured marble goes into the slot right after the player's yellow ones, and only
      // while the celebration timer was still running at the start of this update.
      if (m.mWonByMarble[p] == 0 || i != m.mMarbles[p] || !timerRunning) continue;
      if (mCelebration > 0.0f) mCelebration -= dt;
      // If the first player's step empties the timer, the second player passes this test in the
      // same update. Later updates find timerRunning false, so nothing repeats.
      if (mCelebration > 0.0f) continue;
      setShown(mColour[p][i], true);
      if (mOwnShown[p]) continue;
      mOwnShown[p] = true;
      mFinish = 1;
      if (!effects) continue;
      efx2d::ArgScaleColorColor at(0.0f, 0.0f, 1.0f, kOwnColours[p][0], kOwnColours[p][1]);
      if (mColour[p][i] != nullptr) cw::Screen::getPaneCenter(mColour[p][i], &at.mPosition.x, &at.mPosition.y);
      mSpray.create(&at);
      cw::Screen::screenSound.vsMarble();
      mColourScale[p][i].upStandard();
      celebrated[p] = true;
    }
    // Once either player's coloured marble is out, yellow marbles and cups are no longer changed.
    if (mOwnShown[0] || mOwnShown[1]) continue;
    for (int p = 0; p < 2; ++p) {
      // With a count of 2, slots 0 and 1 show yellow marbles and slots 2 and 3 show cups.
      if (i < m.mMarbles[p]) {
        setShown(mCup[p][i], false);
        setShown(mYellow[p][i], true);
        setScale(mYellow[p][i], yellowScale[p]);
        // Only a slot that was a cup until now gets the effects. Filling slot 3 marks the row as
        // complete and begins the finish.
        if (!mYellowShown[p][i]) {
          mFourYellows[p] = i == 3;
          if (i == 3) mFinish = 1;
          if (effects) {
            yellowGain(mYellow[p][i]);
            mYellowScale[p][i].upStandard();
          }
        }
        mYellowShown[p][i] = true;
      } else {
        setShown(mYellow[p][i], false);
        setShown(mCup[p][i], true);
        setScale(mCup[p][i], yellowScale[p]);
        mYellowShown[p][i] = false;
      }
    }
  }
  for (int p = 0; p < 2; ++p) {
    // A full yellow row waits on the same timer as the coloured marble, and then all its marbles
    // wobble and sparkle together.
    if (!mFourYellows[p] || !timerRunning) continue;
    if (mCelebration > 0.0f) mCelebration -= dt;
    if (!effects || mCelebration > 0.0f) continue;
    cw::Screen::screenSound.vsMarble();
    for (int i = 0; i < kSlots; ++i) {
      mYellowScale[p][i].upStandard();
      efx2d::ArgScale at(0.0f, 0.0f, 0.6f);
      if (mYellow[p][i] != nullptr) cw::Screen::getPaneCenter(mYellow[p][i], &at.mPosition.x, &at.mPosition.y);
      mSensorGet.create(&at);
    }
    celebrated[p] = true;
  }
  // One jingle is played per HUD, chosen by who celebrated in this update.
  if (mJinglePlayed || (!celebrated[0] && !celebrated[1])) return;
  if (celebrated[0] && celebrated[1]) {
    cw::Screen::screenSound.vsJingleAB();
  } else if (celebrated[0]) {
    cw::Screen::screenSound.vsJingleA();
  } else {
    cw::Screen::screenSound.vsJingleB();
  }
  mJinglePlayed = true;
}

void ObjVs::updateGhosts() {
  const cw::Screen::DispMemberVs& m = *mMember;
  const float dt = frameTime();
  // The blink factor swings between 0.4 and 1, so a blinking ghost never vanishes entirely.
  const float u = (sinByTable(2.0f * mGhostPhase) + 1.0f) / 2.0f * 0.6f + 0.4f;
  float motion[2] = {};
  for (int p = 0; p < 2; ++p) {
    // The flag follows the record: it goes off when the timer has run out and on when hiding runs.
    // The alpha trails it, taking one second for a full fade.
    if (mGhostOn[p]) {
      mGhostAlpha[p] = std::min(1.0f, mGhostAlpha[p] + dt);
      if (m.mHideTimer[p] <= 0.0f) mGhostOn[p] = false;
    } else {
      mGhostAlpha[p] = std::max(0.0f, mGhostAlpha[p] - dt);
      if (m.mHideRunning[p] != 0) mGhostOn[p] = true;
    }
    float blink = 1.0f;
    if (mGhostOn[p]) {
      const float t = m.mHideTimer[p];
      motion[p] = 1.0f;
      // In the last ten seconds the ghost blinks and its sway shrinks with the time left; at 5
      // seconds it moves half as far.
      if (t <= 10.0f) {
        blink = u;
        motion[p] = t / 10.0f;
      }
    }
    if (mGhost[p] != nullptr) mGhost[p]->setAlpha(static_cast<std::uint8_t>(static_cast<int>(255.0f * mGhostAlpha[p] * blink)));
  }
  mGhostPhase += kTwoPi * dt;
  if (mGhostPhase > kTwoPi) mGhostPhase -= kTwoPi;
  for (int p = 0; p < 2; ++p) {
    if (mGhost[p] == nullptr) continue;
    mGhost[p]->rotate(20.0f * sinByTable(mGhostPhase) * motion[p]);
    // The y term runs at twice the phase of the x term, so the ghost traces a figure eight once a
    // second. With motion 0 it fades out to one side of nothing but its home position.
    mGhost[p]->moveTo(kGhostX + motion[p] * 7.0f * cosByTable(mGhostPhase),
                      kGhostY[p] + motion[p] * 3.5f * sinByTable(2.0f * mGhostPhase));
    mGhost[p]->setScale(0.7f, 0.7f);
  }
}

void ObjVs::updatePanels() {
  // Without the second panel the setup broke off, and nothing is updated.
  if (mMember == nullptr || mPanels[1].mScreen == nullptr) return;
  const float dt = frameTime();
  // Effects stay off through the fade-in and the first main update, so marbles already held when
  // the HUD opens appear silently.
  updateMarbles(!mFirstFrame);
  updateGhosts();
  if (mFinish == 1) {
    mFinishDelay -= dt;
    if (mFinishDelay <= 0.0f) mFinish = 2;
  }
  // The record gets the finish state on every update: 1 while the delay runs, then 2.
  mMember->mFinishState = mFinish;
  for (int p = 0; p < 2; ++p) mPanels[p].update(mMember->mNavi[p]);
  // Eases the slide: a fade ratio of 0 gives 300, 0.5 gives 150 and 1 gives 0. The first panel is
  // offset towards smaller y and the second towards larger y, so they come in from opposite sides.
  const float a = (cosByTable(kPi * mFadeRatio) + 1.0f) / 2.0f * 300.0f;
  mPanels[0].mScreen->mTuneOffsetX = -15.2f;
  mPanels[0].mScreen->mTuneOffsetY = -15.2f - a;
  mPanels[1].mScreen->mTuneOffsetX = -15.2f;
  mPanels[1].mScreen->mTuneOffsetY = a - 15.2f;
  // Comes last so that the screens are updated with the offsets set just above.
  mList.update();
}

bool ObjVs::updateFadeIn() {
  mFadeTime += frameTime();
  mFadeRatio = std::min(mFadeTime, 0.6f) / 0.6f;
  updatePanels();
  // The time isn't clamped, because this test needs it to go past 0.6; only the ratio is limited.
  // The fade-out clamps its time and so tests with >=.
  return mFadeTime > 0.6f;
}

bool ObjVs::updateMain() {
  updatePanels();
  // Cleared after the update, so the first main update still runs without effects.
  mFirstFrame = false;
  return false;
}

bool ObjVs::updateFadeOut() {
  mFadeTime = std::min(mFadeTime + frameTime(), 0.2f);
  mFadeRatio = 1.0f - mFadeTime / 0.2f;
  updatePanels();
  return mFadeTime >= 0.2f;
}

void ObjVs::onDraw(Graphics& graphics) {
  // The band between the two players' views darkens with the fade.
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  ortho.setPort();
  // Only the low byte of the colour is used, from 0 up to 200 at full fade.
  ortho.setColor(static_cast<std::uint32_t>(200.0f * mFadeRatio) & 0xFF);
  ortho.fillBox(Q2DBox{0.0f, 223.0f, 640.0f, 226.0f});
  // Drawn after the band, so the panels lie on top of it.
  mList.draw(graphics);
}

void Vs::doCreateObj(QKRArchive* archive) {
  addObject(new ObjVs(), archive);
  setColorBG(0, 0, 0, 0);
}

}  // namespace cw::newScreen
