// The sunset warning and its white mask.
#include "Delvane/HurryUp2D.h"

#include <algorithm>
#include <cmath>

#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/PlayData.h"
#include "cw/DispMembers.h"
#include "qstl/sdk/sdk.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/pixel.h"
#include "vesper/vx/primitive.h"
#include "vesper/vx/transform.h"

namespace Delvane {

namespace {
// Plays the sunset warning as a timed run of panes: two labels slide across, a still pair grows in
// their place, a light swells, a white wipe crosses it, and the whole zooms and fades. The sun's
// value is the clock: restartPhases turns it into a phase and a frame count, and updateMain runs
// that phase's handler, which moves on through setPhase. Drawing the screen also draws the mask
// pane, which leaves its wipe edge and matrix for the fan in onDraw, so the screen has to be drawn
// first. Updates and draws do nothing until onCreate has set mReady and found the ground display
// member.
constexpr const char* kFile = "hurryUp2D";
// How far from rest a label starts, and how far past rest it goes before the slide ends. At 1/30 s
// a frame it moves 24 units, so it passes rest after 37.5 frames.
constexpr float kTravel = 900.0f;
constexpr float kFrameSun = 0.000043f;
constexpr int kFirstSunsetFlag = 21;
constexpr std::uint8_t kGameFlagStory = 0x20;
namespace vx = vesper::vx;

float paneX(const Q2DPane* p) { return cw::Screen::paneRect(p).x; }
float paneY(const Q2DPane* p) { return cw::Screen::paneRect(p).y; }

void quad(float x0, float y0, float x1, float y1) {
  VXBegin(VX_QUADS, 0, 4);
  vx::position3f32(x0, y0, 0.0f);
  vx::position3f32(x1, y0, 0.0f);
  vx::position3f32(x1, y1, 0.0f);
  vx::position3f32(x0, y1, 0.0f);
  VXEnd();
}
}  // namespace

// --- THuWhitePaneSet ---

void THuWhitePaneSet::drawSelf(float x, float y, const float (*parentMtx)[4]) {
  // Colour writes stay off through all three passes, so only the frame buffer's alpha changes
  // here.
  setMaskDrawState();
  vx::set_color_update(false);
  vx::set_alpha_update(true);
  vx::set_dst_alpha(true, 0);
  // The matrix is kept in a member because the second quad and the fan in onDraw load it again.
  if (parentMtx != nullptr) {
    vesper::mtx::concat(parentMtx, mGlobalMtx, mDrawMatrix);
  } else {
    vesper::mtx::copy(mGlobalMtx, mDrawMatrix);
  }
  vx::load_pos_mtx_imm(mDrawMatrix, 0);
  vx::set_current_mtx(0);
  // The box's alpha cleared, then the texture's alpha drawn as the mask.
  quad(mBounds.x0, mBounds.y0, mBounds.x1, mBounds.y1);
  vx::set_dst_alpha(false, 0);
  Q2DPictureEx::drawSelf(x, y, parentMtx);
  // State and matrix are set again so that this quad does not depend on what the picture's own
  // draw left behind.
  setMaskDrawState();
  vx::set_dst_alpha(true, 0);
  vx::load_pos_mtx_imm(mDrawMatrix, 0);
  const float w = mBounds.width();
  // The edge moves right as the wipe value rises, and what lies right of it is erased. At 0 the
  // edge is x0 and the whole mask goes; at 51 a fifth of the width is kept; at 255 the quad has no
  // width and the mask stays whole.
  mWipeX = mBounds.x1 - w * static_cast<float>(255 - mWipeAlpha) / 255.0f;
  quad(mWipeX, mBounds.y0, mBounds.x1, mBounds.y1);
  vx::set_dst_alpha(false, 0);
  vx::set_color_update(true);
  mWipeCentreY = (mBounds.y0 + mBounds.y1) * 0.5f;
}

// --- THurryUp2D ---

THurryUp2D::THurryUp2D() : TTestBase("HurryUp2D") {
  // Rows that restartPhases does not fill keep this default. Its two scales differ, so the
  // division in setPhase has a non-zero divisor.
  for (PhaseRow& row : mPhaseTable) row = {0, 255, 0.0f, 1.0f};
}

void THurryUp2D::onCreate(QKRArchive* archive) {
  mArchive = archive;
  if (cw::Screen::DispMemberBase* member = getDispMember()) {
    // The id is checked before the cast; with another kind of member mHurryMember is not set here.
    if (member->isId(cw::Screen::kOwnerCW, cw::Screen::DispMemberGround::kMember)) {
      mHurryMember = &static_cast<cw::Screen::DispMemberGround*>(member)->mHurryUp;
    }
  }
  auto* screen = new (4) T2DScreen::Mgr_tuning();
  if (screen == nullptr || !screen->set("sund.blo", 0x20000, archive)) {
    Sys::panic(kFile, 145, "T2Assert");
    // The early returns from here down skip the last line, so a missing layout or pane leaves the
    // warning idle instead of half built.
    QKRDelete(screen);
    return;
  }
  mScreen = screen;
  if ((mHurr = needPane(mScreen, Q2DTag("hurr"), kFile, 150)) == nullptr) return;
  if ((mSund = needPane(mScreen, Q2DTag("sund"), kFile, 153)) == nullptr) return;
  if ((mSunl = needPane(mScreen, Q2DTag("sunl"), kFile, 156)) == nullptr) return;
  if ((mSunw = needPane(mScreen, Q2DTag("sunw"), kFile, 159)) == nullptr) return;
  if ((mHur2 = needPane(mScreen, Q2DTag("hur2"), kFile, 162)) == nullptr) return;
  if ((mSun2 = needPane(mScreen, Q2DTag("sun2"), kFile, 165)) == nullptr) return;
  mWhitePane = new (4) THuWhitePaneSet(Q2DTag("test"), Q2DBox{0.0f, 0.0f, mSunw->getWidth(), mSunw->getHeight()},
                                       "sunh_w.bti", 0x1100000);
  if (mWhitePane == nullptr) return;
  mWhitePane->setBasePosition(4);
  mWhitePane->setAlpha(0);
  mWhitePane->mWipeAlpha = 0;
  // As a child of the light pane, the mask is drawn, scaled and hidden along with it.
  mSunl->appendChild(mWhitePane);
  // The rest places are read before anything moves the labels. restartPhases and slideIn work from
  // them, so repeated starts do not add up offsets.
  mHurrRest[0] = paneX(mHurr);
  mHurrRest[1] = paneY(mHurr);
  mSundRest[0] = paneX(mSund);
  mSundRest[1] = paneY(mSund);
  mReady = true;
}

bool THurryUp2D::onStart(const ::Screen::StartSceneArg* arg) {
  TTestBase::onStart(arg);
  if (!mReady || mHurryMember == nullptr) return true;
  restartPhases();
  // One update at once puts the panes where the chosen phase wants them before the first draw.
  updateMain();
  return true;
}

int THurryUp2D::elapsedFrames() const {
  // Frames since the warning's start, below zero before it. A sun 0.00432 past the start gives
  // 100.4 and so 100, which restartPhases turns into phase 3 at frame 16.
  if (mHurryMember == nullptr) return 0;
  const float frames = (mHurryMember->mCurrent - mHurryMember->mRatio) / kFrameSun;
  // Held to what an int takes: a sun far out of its range is no count.
  return static_cast<int>(std::clamp(frames, -1.0e9f, 1.0e9f));
}

void THurryUp2D::restartPhases() {
  mPhase = 0;
  mPhaseFrames = 0.0f;
  mLastSunValue = 0.0f;
  // Each row is alpha from and to, then scale from and to. Phase 3 has no row here because
  // wipeWhite works out its alpha without one.
  mPhaseTable[1] = {100, 255, 0.5f, 1.0f};
  mPhaseTable[2] = {100, 255, 0.9f, 1.05f};
  mPhaseTable[4] = {255, 0, 1.0f, 2.0f};
  mHurr->moveTo(mHurrRest[0] + kTravel, mHurrRest[1]);
  mSund->moveTo(mSundRest[0] - kTravel, mSundRest[1]);
  for (Q2DPane* p : {mHurr, mSund, mHur2, mSun2}) {
    p->hide();
    p->setBasePosition(4);
    p->setScale(0.5f, 0.5f);
    p->setAlpha(100);
  }
  mSunl->setBasePosition(4);
  mSunl->setScale(0.9f, 0.9f);
  mSunl->setAlpha(100);
  mSunl->hide();
  mSunw->setBasePosition(4);
  mSunw->setScale(1.0f, 1.0f);
  mSunw->hide();
  setPaneBlend(mSunw, 6, 7);
  mWhitePane->show();
  setPaneBlend(mWhitePane, 1, 0);
  mWhitePane->mWipeAlpha = 0;
  // A sun before the warning's start counts up from below zero: the labels
  // wait off to their sides until it reaches the start.
  const int t = elapsedFrames();
  // The limits are the lengths of the phases at 1/30 s a frame: 75 for the slide, 9 for the light,
  // 64 for the wipe and 6 for the zoom. Changing a speed in a handler means changing them too, or
  // a resumed warning will not match one that ran through.
  if (t < 75) {
    setPhase(1, static_cast<float>(t));
  } else if (t < 84) {
    setPhase(2, static_cast<float>(t - 75));
  } else if (t < 148) {
    setPhase(3, static_cast<float>(t - 84));
  } else if (t < 154) {
    setPhase(4, static_cast<float>(t - 148));
  } else {
    setPhase(4, static_cast<float>(t - 154));
  }
}

void THurryUp2D::setPhase(int phase, float frames) {
  mPhase = phase;
  mPhaseFrames = frames;
  const PhaseRow& row = mPhaseTable[std::clamp(phase, 0, 5)];
  // Fits a straight line from scale to alpha for lineAlpha. Phase 1 gives a slope of 155 / 0.5 =
  // 310 and a base of 255 - 310 = -55, so scale 0.5 gives 100 and scale 1 gives 255.
  mAlphaSlope = (static_cast<float>(row.alphaTo) - static_cast<float>(row.alphaFrom)) / (row.scaleTo - row.scaleFrom);
  mAlphaBase = static_cast<float>(row.alphaTo) - mAlphaSlope * row.scaleTo;
  switch (phase) {
    case 0: mWhitePane->mWipeAlpha = 0; break;
    case 1:
      mHurr->show();
      mSund->show();
      break;
    case 2:
      // The sliding labels give way to the still pair, which is put at full size here because a
      // resumed warning may not have run slideIn.
      mHurr->hide();
      mSund->hide();
      mHur2->setScale(1.0f, 1.0f);
      mSun2->setScale(1.0f, 1.0f);
      mHur2->show();
      mSun2->show();
      mSunl->show();
      mSunl->setAlpha(0);
      break;
    case 3:
    case 4:
      // Both start unseen; the phase's handler sets the real alpha on its next run.
      mSunl->setAlpha(0);
      mSunw->setAlpha(0);
      for (Q2DPane* p : {mHur2, mSun2, mSunl, mSunw}) {
        p->setScale(1.0f, 1.0f);
        p->show();
      }
      break;
    default: break;
  }
}

std::uint8_t THurryUp2D::lineAlpha(float scale) const {
  // The remainder makes a line value above 255 wrap to a dark one, so callers cap the scale at the
  // row's end before asking.
  const int line = static_cast<int>(mAlphaSlope * scale + mAlphaBase) % 256;
  return static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(line) * mFadeRatio));
}

bool THurryUp2D::updateMain() {
  if (!mReady || mHurryMember == nullptr) return false;
  const float sun = mHurryMember->mCurrent;
  // Frames are counted only while the sun moves, so a stopped sun holds the animation where it is.
  const bool advancing = sun != mLastSunValue;
  switch (mPhase) {
    case 0:
      restartPhases();
      setPhase(1, 0.0f);
      break;
    // The exact comparison works because the count starts whole and grows by one. A warning
    // resumed past frame 10 skips the sound.
    case 1:
      // Once, on the advancing frame that leaves the tenth.
      if (mPhaseFrames == 10.0f && advancing) playScreenSe(6167, kFile, 210);
      slideIn();
      break;
    case 2: growLight(); break;
    case 3: wipeWhite(); break;
    case 4: zoomOut(); break;
    default: break;
  }
  // This also runs after a handler has changed phase, so the new phase's first run usually sees
  // frame 1.
  if (advancing) mPhaseFrames += 1.0f;
  mLastSunValue = sun;
  mScreen->update();
  return false;
}

void THurryUp2D::slideIn() {
  const float v = 12.0f * 60.0f * frameTime();
  // The place comes from the frame count, not from the last place, so a resumed slide lands where
  // it would have been.
  const float hx = mHurrRest[0] + kTravel - mPhaseFrames * v;
  mHurr->moveTo(hx, mHurrRest[1]);
  mSund->moveTo(mSundRest[0] - kTravel + mPhaseFrames * v, mSundRest[1]);
  const auto faded = static_cast<std::uint8_t>(static_cast<int>(100.0f * mFadeRatio));
  mHurr->setAlpha(faded);
  mSund->setAlpha(faded);
  if (hx < mHurrRest[0]) {
    mHur2->show();
    mSun2->show();
    // Whole frames since the label passed its rest place, or 0 when the frame time is zero.
    const int n = v > 0.0f ? static_cast<int>(std::min(std::fabs(mHurrRest[0] - hx) / v, 1000.0f)) : 0;
    float s = 0.5f;
    // Growth of 2% a frame from half size, redone from the start on each call; it takes 36 steps
    // to reach 1.
    for (int i = 0; i < n && s < 1.0f; ++i) s = std::min(s * 1.02f, 1.0f);
    if (mHur2->getAlpha() != 255) {
      const std::uint8_t a = lineAlpha(s);
      mHur2->setAlpha(a);
      mSun2->setAlpha(a);
    }
    mHur2->setScale(s, s);
    mSun2->setScale(s, s);
  }
  if (hx < mHurrRest[0] - kTravel && mHur2->getScaleX() >= 1.0f) setPhase(2, 0.0f);
}

void THurryUp2D::growLight() {
  float s;
  if (mSunl->getScaleX() < 1.05f) {
    // The cap lands exactly on 1.05, which makes the test above fail on the next call and starts
    // the wipe. At 1/30 s a frame the scale grows by 0.02 and gets there on frame 8.
    s = std::min(1.05f, mPhaseFrames * 0.01f * 60.0f * frameTime() + 0.9f);
    mSunl->setAlpha(lineAlpha(s));
  } else {
    setPhase(3, 0.0f);
    s = 1.0f;
  }
  mSunl->setScale(s, s);
  const auto full = static_cast<std::uint8_t>(static_cast<int>(mFadeRatio * 255.0f));
  mHur2->setAlpha(full);
  mSun2->setAlpha(full);
}

void THurryUp2D::wipeWhite() {
  // The step is cut to a whole number before it is multiplied. At 1/30 s it is 4, so frame 63
  // gives 252 and frame 64 passes 255 and ends the phase.
  const float a = static_cast<float>(static_cast<int>(frameTime() * 120.0f * 1.0f)) * mPhaseFrames;
  int c;
  if (a < 255.0f) {
    c = static_cast<int>(a);
  } else {
    setPhase(4, 0.0f);
    c = 255;
  }
  mWhitePane->setAlpha(255);
  mWhitePane->mWipeAlpha = static_cast<std::uint8_t>(c);
  // This has to follow setPhase, which sets the light's alpha to 0 when the phase changes.
  mSunl->setAlpha(static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(c) * mFadeRatio)));
  mSunw->setAlpha(255);
  const auto full = static_cast<std::uint8_t>(static_cast<int>(mFadeRatio * 255.0f));
  mHur2->setAlpha(full);
  mSun2->setAlpha(full);
}

void THurryUp2D::zoomOut() {
  if (mSunl->getScaleX() < 2.0f) {
    // At 1/30 s the scale grows by 0.2 a frame and reaches 2 on frame 5, where lineAlpha gives 0.
    const float s = std::min(2.0f, mPhaseFrames * 0.1f * 60.0f * frameTime() + 1.0f);
    const std::uint8_t a = lineAlpha(s);
    for (Q2DPane* p : {mHur2, mSun2, mSunl, mSunw}) p->setAlpha(a);
    mWhitePane->setAlpha(0);
    mSunl->setScale(s, s);
    return;
  }
  // Reached on each update once the zoom is done; the demo flag stops repeated requests.
  requestFirstSunset();
}

void THurryUp2D::requestFirstSunset() {
  Game::GameSystem* game = Game::gameSystem;
  Game::MoviePlayer* movie = Game::moviePlayer;
  // Each early return comes before the flag is set, so a missing manager or captain only puts the
  // request off to a later update.
  if (game == nullptr || !game->isFlag(kGameFlagStory) || movie == nullptr) return;
  if (Game::playData == nullptr || Game::playData->isDemoFlag(kFirstSunsetFlag)) return;
  Game::Navi* navi = Game::naviMgr != nullptr ? Game::naviMgr->getActiveNavi() : nullptr;
  if (navi == nullptr) return;
  // The flag first: the cut scene is asked for once per save.
  Game::playData->setDemoFlag(kFirstSunsetFlag);
  movie->mTargetCreature = navi;
  movie->mDefaultActor = navi;
  Game::MoviePlayArg arg;
  arg.mFolder = "g09_first_sunset";
  movie->play(arg);
}

void THurryUp2D::onDraw(Graphics& graphics) {
  if (!mReady || mHurryMember == nullptr) return;
  graphics.mPerspGraph.setPort();
  mScreen->draw(graphics, graphics.mPerspGraph);
  if (mPhase != 3) return;
  // A translucent white fan over the wipe's edge.
  setMaskDrawState();
  vx::set_cull_mode(0);
  vx::set_blend_mode(1, 4, 5, 15);
  // Half the wipe value, so the fan grows denser with the wipe up to 127 of 255 before the fade is
  // applied.
  const auto alpha = static_cast<std::uint32_t>(
      static_cast<int>(static_cast<float>(mWhitePane->mWipeAlpha / 2) * mFadeRatio) & 0xFF);
  // In memory order: red, green, blue, alpha.
  qstl::sdk::set_chan_mat_color(VX_COLOR0A0, alpha << 24 | 0x00FFFFFFu);
  vx::load_pos_mtx_imm(mWhitePane->mDrawMatrix, 0);
  vx::set_current_mtx(0);
  // The circle's centre lies 56 left of the edge and its radius is 80, so it reaches 24 past the
  // edge.
  const float cx = mWhitePane->mWipeX - 56.0f, cy = mWhitePane->mWipeCentreY;
  const float qx = mSunw->getWidth(), qy = mSunw->getHeight();
  constexpr float kStep = 10.0f * 0.017453292f;
  // 36 sectors of 10 degrees with two triangles each make 216 vertices; this count has to change
  // with the loop. In each sector one triangle fills the circle and the other joins the same arc
  // to the far corner.
  VXBegin(VX_TRIANGLES, 0, 216);
  for (int i = 1; i <= 36; ++i) {
    const float a0 = static_cast<float>(i - 1) * kStep, a1 = static_cast<float>(i) * kStep;
    const float p0x = cx + 80.0f * sinByTable(a0), p0y = cy - 80.0f * cosByTable(a0);
    const float p1x = cx + 80.0f * sinByTable(a1), p1y = cy - 80.0f * cosByTable(a1);
    vx::position3f32(cx, cy, 0.0f);
    vx::position3f32(p0x, p0y, 0.0f);
    vx::position3f32(p1x, p1y, 0.0f);
    vx::position3f32(qx, qy, -1.0f);
    vx::position3f32(p0x, p0y, 0.0f);
    vx::position3f32(p1x, p1y, 0.0f);
  }
  VXEnd();
}

}  // namespace Delvane
