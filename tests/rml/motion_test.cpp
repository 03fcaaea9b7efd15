// Motion on an injected clock: tween values at fixed times, transitions
// started by classes and by the "open" attribute (the veil's and overlay's
// sheets), keyframe animations with iterations and alternation, transform
// interpolation, layout following an animated width, and the end events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rml/rml.h"
#include "rml/tween.h"

namespace {

// Keeps the type of each event in order of arrival. The list is never cleared, so a comparison
// covers everything since the test began.
class CountEvents : public Rml::EventListener {
 public:
  void ProcessEvent(Rml::Event& event) override { types.push_back(event.GetType()); }
  std::vector<std::string> types;
};

TEST(RmlTween, ValuesAtFixedTimes) {
  struct Case {
    const char* name;
    float t;
    float value;
  } cases[] = {
      {"linear", 0.25f, 0.25f},         {"linear-in-out", 0.25f, 0.25f},  {"cubic-in", 0.5f, 0.125f},
      {"cubic-out", 0.5f, 0.875f},      {"cubic-in-out", 0.25f, 0.0625f}, {"quadratic-in-out", 0.25f, 0.125f},
      {"quartic-in", 0.5f, 0.0625f},    {"quintic-out", 0.5f, 0.96875f},  {"sine-out", 0.5f, 0.70710678f},
      {"sine-in", 0.5f, 0.29289322f},   {"circular-in", 0.6f, 0.2f},      {"back-in", 0.5f, -0.0876975f},
      {"bounce-out", 0.5f, 0.765625f},  {"bounce-in", 0.5f, 0.234375f},   {"exponential-in", 0.5f, 0.03125f},
      {"exponential-out", 1.0f, 1.0f},  {"elastic-in", 0.0f, 0.0f},       {"elastic-out", 1.0f, 1.0f},
      {"ease-in-out", 0.5f, 0.5f},      {"cubic-out", 2.0f, 1.0f},        {"cubic-in", -1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    auto tween = Rml::Tween::parse(c.name);
    // Stops the test before an empty result is dereferenced below.
    ASSERT_TRUE(tween) << c.name;
    EXPECT_NEAR((*tween)(c.t), c.value, 1e-5) << c.name << " at " << c.t;
  }
  // Refused names: an empty one, a curve without a direction, an unknown direction and an unknown
  // curve.
  for (const char* bad : {"", "cubic", "cubic-sideways", "wobble-in"}) EXPECT_FALSE(Rml::Tween::parse(bad)) << bad;
}

class MotionTest : public ::testing::Test {
 protected:
  // Builds a document from a sheet and a body, shows it and runs one update at the current clock.
  // That update settles the starting values, which later changes move away from.
  Rml::ElementDocument* load(const std::string& style, const std::string& body) {
    // Set before loading, so that everything timed starts on the test's clock. The lambda reads
    // now_ at each call, so changing the member is enough to move time.
    context_.SetTimeSource([this] { return now_; });
    doc_ = context_.LoadDocumentFromMemory("<rml><head><style>body { display: block; } " + style +
                                           "</style></head><body>" + body + "</body></rml>");
    doc_->Show();
    context_.Update();
    return doc_;
  }
  // Moves the clock to an absolute time and updates. After a change, tests first call it with the
  // starting time so the motion begins there, then with the time to sample.
  void at(double t) {
    now_ = t;
    context_.Update();
  }
  // Needs load() first, as doc_ is null until then.
  Rml::Element* id(const char* name) { return doc_->GetElementById(name); }

  double now_ = 10.0;
  // Members are destroyed in reverse order, so this must stay declared above context_.
  CountEvents ends_;  // outlives the context's elements
  Rml::Context context_{"motion", 400, 300};
  Rml::ElementDocument* doc_ = nullptr;
};


TEST_F(MotionTest, VeilClassesTurnIntoOpacityTransitions) {
  load("veil { display: block; position: absolute; left: 0; top: 0; right: 0; bottom: 0; z-index: 1000;"
       " opacity: 0; transition: opacity 0.15s linear-in-out; }"
       "veil.on { opacity: 1; } veil.instant { transition: none; } veil.opening { transition: opacity 0.2s cubic-out; }",
       "<veil id=\"veil\"/>");
  CountEvents& ends = ends_;
  Rml::Element* veil = id("veil");
  veil->AddEventListener(Rml::EventId::Transitionend, &ends);
  EXPECT_FLOAT_EQ(veil->GetComputedValues().opacity, 0.0f);
  veil->SetClass("on", true);
  // This update sees the new class and starts the transition at 10.0; no time has passed, so the
  // value is still 0.
  at(10.0);
  EXPECT_FLOAT_EQ(veil->GetComputedValues().opacity, 0.0f);
  // 0.075 of 0.15 seconds is half way, and the tween is linear.
  at(10.075);
  EXPECT_NEAR(veil->GetComputedValues().opacity, 0.5f, 1e-4);
  at(10.15);
  EXPECT_FLOAT_EQ(veil->GetComputedValues().opacity, 1.0f);
  // Exactly one event for the finished run.
  EXPECT_EQ(ends.types, (std::vector<std::string>{"transitionend"}));
  // "instant" switches without motion.
  veil->SetClass("instant", true);
  // Both class changes come before the next update, so the fade out is already governed by
  // "transition: none".
  veil->SetClass("on", false);
  at(10.2);
  EXPECT_FLOAT_EQ(veil->GetComputedValues().opacity, 0.0f);
  // "opening" fades in with the cubic-out tween.
  veil->SetClass("instant", false);
  veil->SetClass("opening", true);
  veil->SetClass("on", true);
  at(11.0);
  // Half of the 0.2 seconds: cubic-out gives 1 - 0.5^3 = 0.875.
  at(11.1);
  EXPECT_NEAR(veil->GetComputedValues().opacity, 0.875f, 1e-4);
  // Reversing halfway starts from the shown value.
  veil->SetClass("on", false);
  // "opening" is still set, so the way back also takes 0.2 seconds with cubic-out. Halfway, 0.875
  // of the distance from 0.875 to 0 is covered, which leaves about 0.109.
  at(11.1);
  at(11.2);
  EXPECT_NEAR(veil->GetComputedValues().opacity, 0.875f * (1 - 0.875f), 1e-3);
}

TEST_F(MotionTest, OpenAttributeStartsATransitionAndWidthRelaysOut) {
  load("toast { display: block; opacity: 0; width: 100px; height: 10px;"
       " transition: opacity 0.4s linear-in-out, width 1s linear-in-out; }"
       "toast[open] { opacity: 1; width: 300px; }",
       "<toast id=\"t\"/><div id=\"after\" style=\"display: block; height: 5px\"/>");
  Rml::Element* toast = id("t");
  // The selector asks only for the attribute's presence, so an empty value matches.
  toast->SetAttribute("open", "");
  at(10.0);
  at(10.2);
  EXPECT_NEAR(toast->GetComputedValues().opacity, 0.5f, 1e-4);
  // Each property keeps its own duration: at 0.2 seconds opacity is half way, but width has done a
  // fifth, 100 + 200 * 0.2 = 140. Reading the box shows that layout ran again.
  EXPECT_NEAR(toast->GetBox().width, 140.0f, 0.01);
  at(10.5);
  EXPECT_FLOAT_EQ(toast->GetComputedValues().opacity, 1.0f);
  EXPECT_NEAR(toast->GetBox().width, 200.0f, 0.01);
  at(12.0);
  EXPECT_NEAR(toast->GetBox().width, 300.0f, 0.01);
  toast->RemoveAttribute("open");
  // The transition sits in the base rule, so it also applies once the attribute is gone.
  at(12.0);
  at(12.2);
  EXPECT_NEAR(toast->GetComputedValues().opacity, 0.5f, 1e-4);
  at(13.5);
  EXPECT_FLOAT_EQ(toast->GetComputedValues().opacity, 0.0f);
  EXPECT_NEAR(toast->GetBox().width, 100.0f, 0.01);
}

TEST_F(MotionTest, KeyframeAnimationsIterateAlternateAndEnd) {
  load("@keyframes pulse { from { opacity: 0.2; } 50% { opacity: 1; } to { opacity: 0.2; } }"
       "@keyframes spin { from { transform: rotate(0deg); } to { transform: rotate(360deg); } }"
       "@keyframes grow { to { width: 200px; } }"
       "bead { display: block; animation: 1s linear-in-out infinite pulse; }"
       "spinner { display: block; animation: 2s linear-in-out 0.5s 1 spin; }"
       "bar { display: block; width: 100px; animation: 1s linear-in-out 2 alternate grow; }",
       "<bead id=\"bead\"/><spinner id=\"spin\"/><bar id=\"bar\"/>");
  CountEvents& ends = ends_;
  id("spin")->AddEventListener(Rml::EventId::Animationend, &ends);
  at(10.25);
  // A quarter of the run is half way from the first keyframe to the one at 50%: 0.2 + 0.8 * 0.5 =
  // 0.6.
  EXPECT_NEAR(id("bead")->GetComputedValues().opacity, 0.6f, 1e-4);
  EXPECT_EQ(id("spin")->GetComputedValues().transform, "");  // still in its delay
  // "grow" has no starting keyframe, so it begins at the element's own width: 100 + 100 * 0.25 =
  // 125.
  EXPECT_NEAR(id("bar")->GetBox().width, 125.0f, 0.01);
  at(10.5);
  EXPECT_NEAR(id("bead")->GetComputedValues().opacity, 1.0f, 1e-4);
  at(11.0);
  // The delay ends at 10.5, so 0.5 of 2 seconds have run, a quarter of the turn.
  EXPECT_EQ(id("spin")->GetComputedValues().transform, "rotate(90deg)");
  at(11.25);
  EXPECT_NEAR(id("bead")->GetComputedValues().opacity, 0.6f, 1e-4);  // infinite
  // A quarter into the backward run: 200 - 100 * 0.25 = 175.
  EXPECT_NEAR(id("bar")->GetBox().width, 175.0f, 0.01);               // second run, backwards
  // The spin ended at 12.5 and the bar at 12.0. The finished spin leaves no transform behind.
  at(12.6);
  EXPECT_EQ(id("spin")->GetComputedValues().transform, "");
  EXPECT_EQ(ends.types, (std::vector<std::string>{"animationend"}));
  EXPECT_NEAR(id("bar")->GetBox().width, 100.0f, 0.01);
  // Changing the animation text restarts it; removing it stops it.
  id("bead")->SetProperty("animation", "none");
  at(12.75);
  // The pulse would show 0.6 at this time, so 1 proves that it no longer applies.
  EXPECT_FLOAT_EQ(id("bead")->GetComputedValues().opacity, 1.0f);
}

TEST_F(MotionTest, TransformsInterpolateFunctionByFunction) {
  load("card { display: block; transform: translateX(0dp) scale(1); transition: transform 1s linear-in-out; }"
       "card.moved { transform: translateX(100dp) scale(2); } card.other { transform: rotate(45deg); }"
       "label { display: block; color: #000000; transition: color 1s linear-in-out; } label.lit { color: #ff8000; }",
       "<card id=\"card\"/><label id=\"label\"><span id=\"span\">x</span></label>");
  id("card")->SetClass("moved", true);
  id("label")->SetClass("lit", true);
  at(10.0);
  at(10.5);
  EXPECT_EQ(id("card")->GetComputedValues().transform, "translateX(50dp) scale(1.5)");
  // Half of 255 is 127.5, rounded to 128, and half of 128 is 64.
  EXPECT_EQ(id("label")->GetComputedValues().colour, (Rml::Colour{128, 64, 0, 255}));
  EXPECT_EQ(id("span")->GetComputedValues().colour, (Rml::Colour{128, 64, 0, 255}));  // inherited along
  // Lists that do not match switch halfway.
  id("card")->SetClass("moved", false);
  id("card")->SetClass("other", true);
  // The new transition starts from the values last shown, 50dp and 1.5, and not from the former
  // target of 100dp and 2. Those values hold until 11.5.
  at(11.0);
  at(11.4);
  EXPECT_EQ(id("card")->GetComputedValues().transform, "translateX(50dp) scale(1.5)");
  at(11.6);
  EXPECT_EQ(id("card")->GetComputedValues().transform, "rotate(45deg)");
}

}  // namespace
