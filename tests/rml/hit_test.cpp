// Hit testing lands where boxes are drawn: translated, scaled and rotated
// boxes (and their children) are hit where they are painted, a point
// outside a rounded corner of a box or of the clip around it hits nothing
// there. Checked with synthetic SDL clicks and against the reference raster.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <map>
#include <string>
#include <vector>

#include "rml/draw_list.h"
#include "rml/rml.h"

namespace {

// Every box has a colour of its own, so the raster tells which one a pixel
// shows.
constexpr const char* kDocument =
    "<rml><head><style>"
    "body { display: block; width: 640px; height: 480px; background-color: #101010; }"
    "div { display: block; position: absolute; }"
    "#moved { left: 0; top: 0; width: 100px; height: 100px; transform: translate(200px, 10px);"
    "  background-color: #ff0000; }"
    "#moved-child { left: 60px; top: 60px; width: 30px; height: 30px; background-color: #ff8000; }"
    "#scaled { left: 0; top: 200px; width: 100px; height: 100px; transform: scale(0.5);"
    "  background-color: #00ff00; }"
    "#rotated { left: 300px; top: 200px; width: 200px; height: 20px; transform: rotate(90deg);"
    "  background-color: #0000ff; }"
    "#tilted { left: 520px; top: 40px; width: 80px; height: 40px; transform: rotate(30deg);"
    "  border-radius: 10px; background-color: #804000; }"
    "#round { left: 0; top: 360px; width: 100px; height: 100px; border-radius: 50px;"
    "  background-color: #ffff00; }"
    "#clip { left: 200px; top: 360px; width: 120px; height: 80px; overflow: hidden; border-radius: 30px;"
    "  background-color: #00ffff; }"
    "#inner { left: 0; top: 0; width: 120px; height: 80px; background-color: #ff00ff; }"
    "#turned-clip { left: 400px; top: 360px; width: 100px; height: 100px; overflow: hidden;"
    "  border-radius: 20px; transform: translateX(100px) scale(0.5); background-color: #808080; }"
    "#turned-inner { left: 0; top: 0; width: 100px; height: 100px; background-color: #ffffff; }"
    "</style></head><body>"
    "<div id=\"moved\"><div id=\"moved-child\"/></div>"
    "<div id=\"scaled\"/><div id=\"rotated\"/><div id=\"tilted\"/><div id=\"round\"/>"
    "<div id=\"clip\"><div id=\"inner\"/></div>"
    "<div id=\"turned-clip\"><div id=\"turned-inner\"/></div>"
    "</body></rml>";

class HitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_ = context_.LoadDocumentFromMemory(kDocument);
    ASSERT_NE(doc_, nullptr);
    doc_->Show();
    doc_->AddEventListener("click", &listener_);
    context_.Update();
  }

  // The id of the element a left click at (x, y) reaches ("" for the body,
  // "-" for none).
  std::string click(float x, float y) {
    listener_.target = "-";
    for (Uint32 type : {SDL_EVENT_MOUSE_MOTION, SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_EVENT_MOUSE_BUTTON_UP}) {
      SDL_Event ev{};
      ev.type = type;
      if (type == SDL_EVENT_MOUSE_MOTION) {
        ev.motion.x = x;
        ev.motion.y = y;
      } else {
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = x;
        ev.button.y = y;
      }
      Rml::ProcessSdlEvent(context_, &ev);
    }
    return listener_.target;
  }

  struct Listener : Rml::EventListener {
    std::string target;
    void ProcessEvent(Rml::Event& event) override { target = event.GetTargetElement()->GetId(); }
  };
  Listener listener_;
  Rml::Context context_{"hit", 640, 480};
  Rml::ElementDocument* doc_ = nullptr;
};

TEST_F(HitTest, ClicksLandWhereTransformedAndRoundedBoxesAreDrawn) {
  const struct {
    float x, y;
    const char* want;
  } clicks[] = {
      {50, 50, ""},                // the translated box's layout place is empty
      {210, 20, "moved"},          // it is hit where it is drawn
      {275, 85, "moved-child"},    // and its child with it
      {75, 75, ""},                //   not at the child's layout place
      {10, 210, ""},               // a box scaled by half about its centre
      {30, 230, "scaled"},         //   is hit inside what it draws
      {70, 270, "scaled"},
      {80, 280, ""},
      {480, 210, ""},              // a rotated bar: its layout place is empty
      {400, 120, "rotated"},       //   it stands upright about its centre
      {400, 300, "rotated"},
      {3, 363, ""},                // outside a round box's corner
      {50, 410, "round"},
      {2, 410, "round"},           //   the middle of its side
      {203, 363, ""},              // outside the rounded clip's corner: neither
      {260, 400, "inner"},         //   the child nor the clip; inside: the child
      {318, 400, "inner"},
      {317, 437, ""},
      {505, 385, ""},              // a transformed rounded clip: its layout place is empty
      {530, 392, "turned-inner"},  //   its child inside its drawn corner
      {526, 386, ""},              //   not outside it
  };
  for (const auto& c : clicks) EXPECT_EQ(click(c.x, c.y), c.want) << c.x << "," << c.y;
}

// Wherever the raster shows a box's own colour, the point hits that box; and
// where it shows the body's, the body. Pixels on an edge are left out, where
// the drawn outline and the exact curve may differ by part of a pixel.
TEST_F(HitTest, EveryPointHitsTheBoxTheRasterShowsThere) {
  Rml::DrawList list;
  Rml::build_draw_list(context_, nullptr, list);
  const Rml::Image img = Rml::rasterize(list, 640, 480);
  std::map<uint32_t, std::string> owner;
  const auto key = [](Rml::Colour c) {
    return uint32_t{c.red} << 24 | uint32_t{c.green} << 16 | uint32_t{c.blue} << 8 | c.alpha;
  };
  for (const char* id : {"moved", "moved-child", "scaled", "rotated", "tilted", "round", "clip", "inner", "turned-clip",
                         "turned-inner"}) {
    Rml::Element* e = doc_->GetElementById(id);
    ASSERT_NE(e, nullptr) << id;
    owner[key(e->GetComputedValues().background_colour)] = id;
  }
  owner[key(doc_->GetComputedValues().background_colour)] = "";
  int checked = 0;
  for (int y = 1; y < 479; y += 2) {
    for (int x = 1; x < 639; x += 2) {
      const Rml::Colour c = img.pixel(x, y);
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) edge = edge || key(img.pixel(x + dx, y + dy)) != key(c);
      }
      if (edge) continue;
      auto it = owner.find(key(c));
      ASSERT_NE(it, owner.end()) << x << "," << y;
      const Rml::Element* hit = context_.GetElementAtPoint(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      ASSERT_NE(hit, nullptr) << x << "," << y;
      ASSERT_EQ(hit->GetId(), it->second) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 60000);
}

}  // namespace

namespace {

// Documents stack by their body's z-index where it has one (the windows'
// sheet gives theirs), else by the order code gave them; the one on top is
// painted last and hit first.
TEST(HitTestDocuments, DocumentsStackByTheirZIndex) {
  Rml::Context context("stack", 40, 40);
  const auto load = [&](const char* body_style) {
    Rml::ElementDocument* d = context.LoadDocumentFromMemory(
        std::string("<rml><head><style>body { position: absolute; left: 0; top: 0; width: 40px; height: 40px; ") +
        body_style + " }</style></head><body/></rml>");
    d->Show();
    return d;
  };
  Rml::ElementDocument* raised = load("z-index: 3; background-color: #ff0000;");
  Rml::ElementDocument* later = load("background-color: #0000ff;");
  const auto top_colour = [&] {
    Rml::DrawList list;
    Rml::build_draw_list(context, nullptr, list);
    return Rml::rasterize(list, 40, 40).pixel(20, 20);
  };
  context.Update();
  EXPECT_EQ(context.GetElementAtPoint(20, 20), raised);
  EXPECT_EQ(top_colour(), (Rml::Colour{255, 0, 0, 255}));
  // Code orders a document without a z-index; above 3 it goes on top.
  later->z_order = 4;
  EXPECT_EQ(context.GetElementAtPoint(20, 20), later);
  EXPECT_EQ(top_colour(), (Rml::Colour{0, 0, 255, 255}));
  // Of equal orders the later document lies above.
  later->z_order = 3;
  EXPECT_EQ(context.GetElementAtPoint(20, 20), later);
  EXPECT_EQ(top_colour(), (Rml::Colour{0, 0, 255, 255}));
}

}  // namespace
