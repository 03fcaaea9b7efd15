// The HUD screens' foundation: display-member chains, screen paths, pane
// tag helpers, the value animators, picture colour sets and sound cues.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Quarto/Q2D/Q2DPicture.h"
#include "TSM/SoundScene.h"
#include "cw/DispMember.h"
#include "cw/Lib2D.h"
#include "cw/ScreenAnimators.h"
#include "cw/ScreenSound.h"
#include "cw/ScreenTags.h"
#include "plugProjectCorwentU/ScreenSoundRecorder.h"
#include "sysVTU/SystemFixture.h"

namespace {

using namespace cw::Screen;

// The smallest concrete display member: the owner is fixed and the member id is chosen per object,
// so a test can build a chain of records that differ by id alone.
class Link : public DispMemberBase {
 public:
  explicit Link(std::uint32_t member) : mMember(member) {}
  std::uint32_t getSize() const override { return sizeof(Link); }
  std::uint32_t getOwnerID() const override { return kOwnerCW; }
  std::uint32_t getMemberID() const override { return mMember; }
  std::uint32_t mMember;
};

class ScreenFoundation : public system_test::SystemTest {};

TEST_F(ScreenFoundation, IdsKeepTheirLastFourCharacters) {
  // Each character shifts the earlier ones up by a byte in 32 bits, so the fifth from the end
  // drops out: the F of FLOOR is lost and both names give the same id.
  EXPECT_EQ(makeId("FLOOR"), makeId("LOOR"));
  EXPECT_EQ(makeId("LOOR"), 0x4C4F4F52u);
  EXPECT_EQ(kOwnerCW, 0x00435741u);
  // Names shorter than four characters leave the upper bytes zero: V is 0x56 and S is 0x53.
  EXPECT_EQ(makeId("VS"), 0x00005653u);
  char text[9];
  DispMemberDummy().getMemberIdText(text);
  EXPECT_STREQ(text, "????UMMY");
}

TEST_F(ScreenFoundation, SubMemberChainHoldsTenAndIgnoresTheHead) {
  Link head(100);
  std::vector<Link> subs;
  // The chain links the vector's own elements by address, so all eleven are made before the first
  // is added and the vector must not grow afterwards.
  subs.reserve(11);
  // Element i has member id i + 1, so the tenth record is subs[9] with id 10, and the head's 100
  // clashes with none of them.
  for (std::uint32_t i = 0; i < 11; ++i) subs.emplace_back(i + 1);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(head.addSubMember(&subs[i])) << i;
  EXPECT_EQ(head.getSubMember(kOwnerCW, 10), &subs[9]) << "the tenth is found";
  EXPECT_EQ(head.getSubMember(kOwnerCW, 100), nullptr) << "the head itself is not tested";
  // Kept as it is, this link would lead from the new record back to the head and turn the chain
  // into a ring.
  subs[10].mSubMember = &head;  // a stale link that addSubMember must not keep
  EXPECT_FALSE(head.addSubMember(&subs[10]));
  EXPECT_EQ(subs[9].mSubMember, nullptr) << "the chain is unchanged";
  EXPECT_EQ(subs[10].mSubMember, nullptr) << "the refused record's own link is cut all the same";
  EXPECT_EQ(head.getSubMember(kOwnerCW, 11), nullptr);
  head.clearSubMember();
  EXPECT_EQ(head.getSubMember(kOwnerCW, 1), nullptr);
}

TEST_F(ScreenFoundation, ScreenPathsByLanguage) {
  struct Case {
    std::uint32_t language;
    const char* name;
    const char* path;
  };
  const Case cases[] = {
      {0, "res_ground.szs", "/new_screen/eng/res_ground.szs"}, {1, "a.szs", "/new_screen/fra/a.szs"},
      {2, "res_ground.szs", "/new_screen/ger/res_ground.szs"}, {3, "res_ground.szs", "/new_screen/res_ground.szs"},
      {4, "a.szs", "/new_screen/ita/a.szs"},                   {5, "a.szs", "/new_screen/jpn/a.szs"},
      {6, "a.szs", "/new_screen/spa/a.szs"},                   {9, "res_ground.szs", "/new_screen/res_ground.szs"},
      {2, "/user/x/res_ground.szs", "/user/x/res_ground.szs"},
  };
  for (const Case& c : cases) {
    // The path depends on the global language setting, so it is set before each call. Languages 3
    // and 9 get no language directory, and a name that starts with a slash is copied unchanged
    // even under language 2.
    sys->mLanguage = c.language;
    char path[128];
    makeScreenPath(path, sizeof path, c.name);
    EXPECT_STREQ(path, c.path) << c.language;
  }
}

TEST_F(ScreenFoundation, TagDigitsTextAndNumbers) {
  // A tag packs up to eight characters into 64 bits and positions count from its last character: 1
  // replaces the final 1 of a_k1 and 2 replaces the k. A digit of 10 is written as A.
  EXPECT_EQ(setTagDigit(Q2DTag("a_k1"), 1, 10), Q2DTag("a_kA"));
  EXPECT_EQ(setTagDigit(Q2DTag("a_k1"), 2, 7), Q2DTag("a_71"));
  // Position 0 reaches the first of eight characters, which positions 1 to 7 do not. Positions
  // from 8 up and negative ones give the tag 0, without a message.
  EXPECT_EQ(setTagDigit(Q2DTag("abcdefgh"), 0, 3), Q2DTag("3bcdefgh"));
  EXPECT_EQ(setTagDigit(Q2DTag("abcdefgh"), 7, 9), Q2DTag("a9cdefgh"));
  for (int position : {8, 9, 64, -1}) EXPECT_EQ(setTagDigit(Q2DTag("a_k1"), position, 1), 0u) << position;
  EXPECT_EQ(makeTwoDigitTag(Q2DTag("num00"), 7), Q2DTag("num07"));
  EXPECT_EQ(makeTwoDigitTag(Q2DTag("num00"), 99), Q2DTag("num99"));
  // An x followed by the character code as four lower-case hexadecimal digits.
  EXPECT_EQ(makeCharTag(0x82A0), Q2DTag("x82a0"));
  char text[9];
  tagToText(Q2DTag("life"), text);
  EXPECT_STREQ(text, "????life");
  // The leading byte 0x7F is not printable and becomes a question mark, while 0x20 stays a space.
  // A question mark in the text therefore does not prove that the byte was zero.
  tagToText(0x7F20414243444546ull, text);
  EXPECT_STREQ(text, "? ABCDEF");
  // Reads the given number of characters at the end of the tag, so the letters before them do not
  // matter.
  EXPECT_EQ(MojiToNum(Q2DTag("Pn_123"), 3), 123);
  EXPECT_EQ(MojiToNum(Q2DTag("12345678"), 8), 12345678);
  // The pairs sit on both sides of the powers of ten. Zero counts as one digit, and ten digits is
  // the most a 32-bit value can have, since the next power of ten does not fit in it.
  for (auto [value, digits] : std::vector<std::pair<std::uint32_t, int>>{
           {0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {999'999'999, 9}, {1'000'000'000, 10}, {4'294'967'295u, 10}}) {
    EXPECT_EQ(countDigits(value), digits) << value;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ScreenFoundation, LimitsStopTheGame) {
  struct Case {
    std::function<void()> call;
    const char* message;
  };
  Q2DPane root(nullptr, true, Q2DTag("root"), Q2DBox{0, 0, 10, 10});
  new (4) Q2DPane(&root, true, Q2DTag("here"), Q2DBox{0, 0, 5, 5});
  // The pane that exists is found first, so the failed search in the table below is due to its tag
  // and not to a broken tree.
  EXPECT_NE(tagSearch(&root, Q2DTag("here")), nullptr);
  // The values lie just past each limit: 100 is the first number with three digits, and 0 and 9
  // are the digit counts on either side of 1 to 8. In ab1x the last two characters are 1x, and the
  // x makes the result 0.
  const std::vector<Case> cases = {
      {[] { makeTwoDigitTag(Q2DTag("n00"), 100); }, "num is overflow!\n"},
      {[] { EXPECT_EQ(MojiToNum(Q2DTag("ab1x"), 2), 0); }, "MojiToNum ERR! [????ab1x]\n"},
      {[] { MojiToNum(Q2DTag("12"), 0); }, "MojiToNum ERR!(keta) [??????12]\n"},
      {[] { MojiToNum(Q2DTag("12"), 9); }, "MojiToNum ERR!(keta) [??????12]\n"},
      {[&] { EXPECT_EQ(tagSearch(&root, Q2DTag("gone")), nullptr); }, "tag[????gone] is not exist!!\n"},
  };
  for (const Case& c : cases) {
    // Each case compares the whole collected text, so the message of the case before must be gone.
    panics_.messages().clear();
    c.call();
    EXPECT_EQ(panics_.only(), c.message);
  }
}

TEST_F(ScreenFoundation, ScaleWobbleStartsEndsAndWaits) {
  ScaleMgr now, later;
  // The two delays lie on either side of a threshold: 0.009 s is treated as no delay and the
  // wobble grows at once, while 0.01 s puts it into kDelayed.
  now.up(0.5f, 30.0f, 0.8f, 0.009f);
  later.up(0.5f, 30.0f, 0.8f, 0.01f);
  EXPECT_EQ(now.mState, ScaleMgr::kGrow);
  EXPECT_EQ(later.mState, ScaleMgr::kDelayed);
  // A waiting wobble returns the neutral scale 1, so the caller can apply the result in any state.
  EXPECT_EQ(later.calc(), 1.0f);
  // 0.01 s wait: the first frame leaves 0.01 - 1/60 < 0, so it grows next.
  EXPECT_EQ(later.mState, ScaleMgr::kGrow);

  ScaleMgr wobble;
  wobble.upStandard();
  float time = 0.0f;
  int frames = 0;
  bool sawWobble = false;
  while (frames < 100) {
    // Counts the time in the same 1/60 s steps as calc, so that the loop knows from which frame
    // the scale must be exactly 1.
    time += 1.0f / 60.0f;
    const float scale = wobble.calc();
    ++frames;
    if (time > 0.8f) {
      EXPECT_EQ(scale, 1.0f);
      break;
    }
    if (scale != 1.0f) sawWobble = true;
  }
  EXPECT_TRUE(sawWobble);
  // 0.8 s is 48 frames and the 49th is the first past it. Summing 1/60 in floats can move that
  // border by a frame, hence the tolerance.
  EXPECT_NEAR(frames, 49, 1);
  EXPECT_EQ(wobble.mState, ScaleMgr::kIdle);
  EXPECT_EQ(wobble.calc(), 1.0f);
  ScaleMgr shrink;
  shrink.downStandard();
  EXPECT_LT(shrink.calc(), 1.0f);
}

TEST_F(ScreenFoundation, FaderFadesBlinksAndRises) {
  FadeAlpha out;
  out.mValue = 0.4f;
  // A duration of 0 ends the fade at the next calc, whatever the value was before.
  out.fadeOut(0.0f);
  EXPECT_EQ(out.calc(), 0);
  FadeAlpha shown;
  shown.mValue = 1.0f;
  shown.mMode = FadeAlpha::kBlink;
  // The value is already full, so fading in ends the blinking and leaves the alpha at 255 without
  // a new fade.
  shown.fadeIn(0.5f);
  EXPECT_EQ(shown.mMode, FadeAlpha::kStill);
  EXPECT_EQ(shown.mStep, 0.0f) << "nothing restarted";
  EXPECT_EQ(shown.calc(), 255);
  FadeAlpha in;
  in.fadeIn(0.1f);  // six frames
  int alpha = 0, frames = 0;
  while (in.mMode == FadeAlpha::kFadeIn && frames < 20) alpha = in.calc(), ++frames;
  EXPECT_EQ(alpha, 255);
  // 0.1 s is six steps of 1/60, and rounding may leave the value just below 1 after the sixth, so
  // one more frame is allowed.
  EXPECT_LE(frames, 7);

  FadeAlpha blink;
  blink.setBlinkRange(0.2f, 0.8f);
  blink.mValue = 0.5f;
  blink.blink(0.1f);
  EXPECT_LT(blink.mStep, 0.0f) << "a step of 0 counts as negative";
  std::vector<int> turns;
  for (int i = 0; i < 120; ++i) {
    const float before = blink.mStep;
    const int a = blink.calc();
    ASSERT_GE(blink.mValue, 0.2f);
    ASSERT_LE(blink.mValue, 0.8f);
    // A changed step marks a turn, and the alpha of that frame is stored. The blink starts
    // downwards, so the first turn is at the lower bound, 0.2 · 255 = 51, and the second at the
    // upper one, 0.8 · 255 = 204.
    if (blink.mStep != before) turns.push_back(a);
  }
  ASSERT_GE(turns.size(), 4u);
  EXPECT_EQ(turns[0], static_cast<int>(0.2f * 255.0f));
  EXPECT_EQ(turns[1], static_cast<int>(0.8f * 255.0f));
  FadeAlpha rise;
  rise.mMode = FadeAlpha::kRise;
  rise.mStep = 0.6f;
  // Two steps of 0.6 add up to 1.2. The alpha is held at 255, and unlike kFadeIn the mode does not
  // change on reaching the top.
  rise.calc();
  EXPECT_EQ(rise.calc(), 255);
  EXPECT_EQ(rise.mMode, FadeAlpha::kRise);
}

TEST_F(ScreenFoundation, EasingPulseAndColourBlend) {
  EXPECT_FLOAT_EQ(easeOutEnd(4, 5), 0.8f);
  EXPECT_FLOAT_EQ(easeOutEnd(5, 5), 1.0f);
  EXPECT_EQ(easeOutEnd(-1, 5), 0.0f);
  EXPECT_EQ(easeOutEnd(2, 5), 0.4f);
  std::uint32_t out = 0;
  // The ratio is held between 0 and 1, so 2 gives exactly the second colour and -1 exactly the
  // first.
  blendColor(0x10203040, 0xF0E0D0C0, 2.0f, &out);
  EXPECT_EQ(out, 0xF0E0D0C0u);
  blendColor(0x10203040, 0xF0E0D0C0, -1.0f, &out);
  EXPECT_EQ(out, 0x10203040u);
  // Each byte is blended on its own and the fraction is dropped: halfway between 0x00 and 0xFF is
  // 127.5, stored as 0x7F, and halfway from 0x80 to 0x00 is 0x40.
  blendColor(0x00FF0080, 0xFF00FF00, 0.5f, &out);
  EXPECT_EQ(out, 0x7F7F7F40u);
  Pulse pulse;
  pulse.mAmplitude = 2.0f;
  pulse.mBase = 1.0f;
  pulse.setSpeed(0.2f);
  for (int i = 0; i < 200; ++i) {
    const float v = pulse.calc();
    // The pulse stays between its base and base plus amplitude, here 1 to 3, and its phase is kept
    // within one turn of 2π.
    ASSERT_GE(v, 1.0f);
    ASSERT_LE(v, 3.0f);
    ASSERT_LE(pulse.mPhase, 6.2831855f);
  }
}

TEST_F(ScreenFoundation, PictureColourSetBlendsFromTheBuildAndOverflows) {
  Q2DPane root(nullptr, true, Q2DTag("root"), Q2DBox{0, 0, 10, 10});
  auto* a = new (4) Q2DPicture(Q2DTag("picA"), Q2DBox{0, 0, 4, 4});
  auto* group = new (4) Q2DPane(Q2DTag("grp"), Q2DBox{0, 0, 5, 5});
  auto* b = new (4) Q2DPicture(Q2DTag("picB"), Q2DBox{0, 0, 4, 4});
  root.appendChild(a);
  root.appendChild(group);
  group->appendChild(b);
  // The colours must be set before the set is created, because it takes the pictures' colours of
  // that moment as its starting point.
  a->setWhiteColor(0x102030FF);
  b->setBlackColor(0x40404040);
  PictureColorSet* set = PictureColorSet::create(&root, 3);
  EXPECT_EQ(set->mEntries[0].mPane, a);
  EXPECT_EQ(set->mEntries[1].mPane, b) << "depth first, the child after the group";
  // Plain panes such as root and grp take no entry, so two of the three places are filled and the
  // spare one is null.
  EXPECT_EQ(set->mEntries[2].mPane, nullptr);
  set->blend(0xFFFFFFFF, 0x000000FF, 1.0f);
  EXPECT_EQ(a->getWhiteColor(), 0xFFFFFFFFu);
  EXPECT_EQ(b->getBlackColor(), 0x000000FFu);
  // Both target colours are 0, but at t = 0 they have no weight, so what comes back are the
  // colours stored at creation and not those of the last blend.
  set->blend(0, 0, 0.0f);
  EXPECT_EQ(a->getWhiteColor(), 0x102030FFu) << "t = 0 restores the build";
  EXPECT_EQ(b->getBlackColor(), 0x40404040u);
  QKRDelete(set);
  // Room for one picture in a tree with two: the message is given, and the picture found first
  // keeps its entry.
  PictureColorSet* small = PictureColorSet::create(&root, 1);
  EXPECT_EQ(panics_.only(), "picture pane overflow!!\n");
  EXPECT_EQ(small->mEntries[0].mPane, a);
  QKRDelete(small);
}

TEST_F(ScreenFoundation, SoundCuesStartTheirSystemSounds) {
  // The recorder hands itself to the fixture's sound layer in its constructor, so it must not be
  // deleted here.
  auto* sound = new screen_test::SoundRecorder();
  ScreenSound& s = screenSound;
  const std::vector<std::pair<std::function<void()>, std::uint32_t>> cues = {
      {[&] { s.play(77); }, 77},          {[&] { s.lifeAlarm(); }, 6169},      {[&] { s.sunTick(); }, 6165},
      {[&] { s.sunNoon(); }, 6166},       {[&] { s.cursor(); }, 6144},         {[&] { s.pageChange(); }, 6145},
      {[&] { s.choiceCursor(); }, 6146},  {[&] { s.windowOpen(); }, 6147},     {[&] { s.windowClose(); }, 6148},
      {[&] { s.containerMove(true); }, 4128}, {[&] { s.containerMove(false); }, 6150},
      {[&] { s.decide(); }, 6151},        {[&] { s.mapScroll(); }, 4106},      {[&] { s.caveEntryOpen(); }, 6161},
      {[&] { s.saveNotice(); }, 16390},   {[&] { s.infoWindowOpen(); }, 6161}, {[&] { s.pokoCounterIn(); }, 6163},
      {[&] { s.pokoCounterOut(); }, 6173}, {[&] { s.pokoCount(); }, 6164},     {[&] { s.finalMessageOpen(); }, 6161},
      {[&] { s.sprayCountUp(); }, 6194},  {[&] { s.challengeTick(); }, 6185},  {[&] { s.sensorGet(); }, 6270},
      {[&] { s.sensorLamp(); }, 6278},    {[&] { s.sensorComplete(); }, 6273}, {[&] { s.sprayAppear(); }, 6272},
      {[&] { s.titleClash(); }, 4235},    {[&] { s.vsMarble(); }, 6281},       {[&] { s.menuTimer(); }, 6291},
  };
  for (const auto& [cue, id] : cues) {
    // With the list emptied before each cue, the comparison also fails when a cue starts a second
    // sound or none at all.
    sound->mSystemSe.clear();
    cue();
    EXPECT_EQ(sound->mSystemSe, std::vector<std::uint32_t>{id}) << id;
  }
  EXPECT_FALSE(sound->hasAmbience(16431)) << "noon swaps the ambience";
  EXPECT_TRUE(sound->hasAmbience(16435));
  sound->mSystemSe.clear();
  s.titleFall();
  s.lifeFlip();
  EXPECT_TRUE(sound->mSystemSe.empty());
  // The three jingles go to the global scene's stream, so they appear in mJingles and not among
  // the system sounds. Each also stops the running scene's sounds once, which makes three stops.
  s.vsJingleA();
  s.vsJingleB();
  s.vsJingleAB();
  EXPECT_TRUE(sound->mSystemSe.empty());
  EXPECT_EQ(sound->mJingles, (std::vector<std::uint32_t>{0xC0011043, 0xC0011044, 0xC0011045}));
  EXPECT_EQ(sound->scene()->mStopAlls, 3);
  EXPECT_TRUE(sound->globalMuted());
}

TEST_F(ScreenFoundation, TheRendererSingletonIsMadeOnce) {
  cw::Lib2D::create();
  cw::Lib2D* first = cw::Lib2D::sInstance;
  ASSERT_NE(first, nullptr);
  cw::Lib2D::create();
  EXPECT_EQ(cw::Lib2D::sInstance, first);
  // Deleting the renderer also resets sInstance, so no pointer to the freed object is left behind.
  QKRDelete(first);
  EXPECT_EQ(cw::Lib2D::sInstance, nullptr);
}

}  // namespace
