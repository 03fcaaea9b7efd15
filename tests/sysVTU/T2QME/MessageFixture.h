// File: tests/sysVTU/T2QME/MessageFixture.h
//
// Message controls over a message file of the test's own: a System on the
// headless kit, the parsed messages (ids in the "aaaa_bb" form) and colour
// table, a control whose reference is the fixture's, two scripted pads and
// recorders for the sound layer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Quarto/QMessage/QMessageResource.h"
#include "T2QME/messageMgr.h"
#include "T2QME/messageObj.h"
#include "T2QME/messageRendering.h"
#include "T2QME/messageSequence.h"
#include "TSSystem/TSGame.h"
#include "support/font_writer.h"
#include "support/message_writers.h"
#include "support/rarc_writer.h"
#include "support/resource_builders.h"
#include "sysVTU/Controller.h"
#include "sysVTU/SystemFixture.h"

namespace message_test {

// A tag: 0x1A, length, group, 16-bit id, payload.
inline std::string tag(std::uint8_t group, std::uint16_t id, const std::string& payload = "") {
  std::string t;
  t += '\x1A';
  t += static_cast<char>(5 + payload.size());
  t += static_cast<char>(group);
  t += static_cast<char>(id >> 8);
  t += static_cast<char>(id & 0xFF);
  return t + payload;
}
inline std::string pageBreak() { return tag(2, 0); }
inline std::string speed(std::uint8_t b) { return tag(2, 1, std::string(1, static_cast<char>(b))); }

// The packed id of format 1: id << 8 | sub id.
constexpr std::uint32_t packedId(std::uint32_t id, std::uint32_t sub) { return id << 8 | sub; }

struct Recorders {
  std::vector<std::uint32_t> systemSe;
  std::vector<std::pair<std::uint32_t, bool>> messageSe;
  int stops = 0;
};
inline Recorders& recorders() {
  static Recorders r;
  return r;
}

class RecordingSysIF : public TSSystem::SysIF {
 public:
  QAISound* playSystemSe(std::uint32_t id, std::uint32_t) override {
    recorders().systemSe.push_back(id);
    return nullptr;
  }
};
class RecordingSeMgr : public TSGame::SeMgr {
 public:
  void playMessageSe(std::uint32_t id, bool flag) override { recorders().messageSe.emplace_back(id, flag); }
  void stopMessageSe() override { ++recorders().stops; }
};

// A control whose reference and container are the fixture's.
template <typename Base>
class FixtureControl : public Base {
 public:
  FixtureControl(T2QME::TReference* reference, QMessage::TResourceContainer* container)
      : mFixtureReference(reference), mFixtureContainer(container) {}
  T2QME::TReference* getReference() override {
    this->mReference = mFixtureReference;
    return mFixtureReference;
  }
  QMessage::TResourceContainer* getResourceContainer() override {
    this->mContainer = mFixtureContainer;
    return mFixtureContainer;
  }
  T2QME::TReference* mFixtureReference;
  QMessage::TResourceContainer* mFixtureContainer;
};

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// A test disc with the English message data, the foreign font and the
// button icons (icon i's pixels are i); `skip` leaves one file or archive
// out.
inline std::vector<std::uint8_t> fontFile() {
  test_support::FontWriter f;
  f.inf(0, 18, 6, 24, 28, 0);
  f.wid(0x20, {{1, 20}, {2, 22}});
  f.map(0, 0x20, 0x7E, 0, {});
  f.gly({.first = 0, .last = 15, .cell_width = 24, .cell_height = 24, .per_row = 4, .rows = 4,
         .sheet_width = 96, .sheet_height = 96});
  return f.file();
}

// An 8 x 4 intensity image whose pixels are `fill`.
inline std::vector<std::uint8_t> icon(std::uint8_t fill) {
  test_support::BeWriter b;
  b.u8(1).u8(2).u16(8).u16(4).u8(1).u8(2);
  b.u8(0).u8(1).u16(0).u32(0);
  b.u8(0).u8(0).u8(0).u8(0).u8(1).u8(1);
  b.u8(0).u8(0).u8(1).u8(0);
  b.u16(0).u32(32);
  b.pad_to(32);
  std::vector<std::uint8_t> out = b.data();
  out.resize(64, fill);
  return out;
}

// A text of forty lines under "1802_00" (the creature book's first page
// of its second entry): longer than any text box of the tests, so it
// scrolls.
constexpr std::uint32_t kLongTextId = 1802, kLongTextSubId = 0;
constexpr int kLongTextLines = 40;
inline std::string longText() {
  std::string text;
  for (int i = 1; i <= kLongTextLines; ++i) text += (i > 1 ? "\n" : "") + std::string("Line ") + std::to_string(i);
  return text;
}

inline Files discFiles(const std::string& skip = "") {
  test_support::MesgSpec spec;
  spec.encoding = 3;
  spec.mid1 = true;
  spec.format = 1;
  spec.entries.push_back({"Hello", {0, 0, 0, 0}});
  spec.ids.push_back(packedId(123, 45));
  spec.entries.push_back({longText(), {0, 0, 0, 0}});
  spec.ids.push_back(packedId(kLongTextId, kLongTextSubId));
  test_support::RarcWriter messages("mesRes_eng");
  if (skip != "tufflet2.bmg") messages.add("tufflet2.bmg", test_support::write_mesg(spec));
  if (skip != "tufflet2.bmc") messages.add("tufflet2.bmc", test_support::write_mgcl({{1, 2, 3, 4}, {5, 6, 7, 8}}));
  test_support::RarcWriter font("font");
  if (skip != "tufflet2main.bfn") font.add("tufflet2main.bfn", fontFile());
  test_support::RarcWriter textures("gameTex");
  for (int i = 0; i < T2QME::Mgr::kIconCount; ++i) {
    if (skip != T2QME::Mgr::kIconNames[i]) textures.add(T2QME::Mgr::kIconNames[i], icon(static_cast<std::uint8_t>(i)));
  }
  Files files;
  if (skip != "/message/font_foreign.szs") files.emplace_back("/message/font_foreign.szs", font.build());
  if (skip != "/user/Gorvath/arc/gameTex.szs") files.emplace_back("/user/Gorvath/arc/gameTex.szs", textures.build());
  if (skip != "/message/mesRes_eng.szs") files.emplace_back("/message/mesRes_eng.szs", messages.build());
  // The boot data's folder, spelt as the boot section spells it: a disc
  // holds both folders.
  files.emplace_back("/user/gorvath/arc/boot_us.szs", test_support::RarcWriter("boot").build());
  return files;
}

class MessageTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    recorders() = {};
    sys->mDeltaTime = 1.0f / 60.0f;
    TSSystem::SysIF::sInstance = &sysIF_;
    TSGame::SeMgr::sInstance = &seMgr_;
    pad1_ = std::make_unique<Controller>(-1);
    pad2_ = std::make_unique<Controller>(-1);
  }
  void TearDown() override {
    TSSystem::SysIF::sInstance = nullptr;
    TSGame::SeMgr::sInstance = nullptr;
    pad1_.reset();
    pad2_.reset();
    reference_.reset();
    container_.reset();
    SystemTest::TearDown();
  }

  // Messages i = 0.. with ids (ids[i].first, ids[i].second); the entries'
  // first attribute byte is `spacing`.
  void load(const std::vector<std::string>& texts, const std::vector<std::pair<int, int>>& ids,
            std::uint8_t spacing = 0, const std::vector<std::array<std::uint8_t, 4>>& colours = {}) {
    test_support::MesgSpec spec;
    spec.encoding = 3;  // Shift-JIS
    spec.mid1 = true;
    spec.format = 1;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      spec.entries.push_back({texts[i], {spacing, 0, 0, 0}});
      spec.ids.push_back(packedId(ids[i].first, ids[i].second));
    }
    bmg_ = test_support::write_mesg(spec);
    container_ = std::make_unique<QMessage::TResourceContainer>();
    QMessage::TParse parse(container_.get());
    ASSERT_TRUE(parse.parse(bmg_.data(), static_cast<std::uint32_t>(bmg_.size()), 0));
    if (!colours.empty()) {
      bmc_ = test_support::write_mgcl(colours);
      QMessage::TParse_color parseColour(container_.get());
      ASSERT_TRUE(parseColour.parse(bmc_.data(), static_cast<std::uint32_t>(bmc_.size()), 0));
    }
    reference_ = std::make_unique<T2QME::TReference>(container_.get());
  }

  template <typename Control = T2QME::TControl>
  std::unique_ptr<FixtureControl<Control>> makeControl() {
    auto control = std::make_unique<FixtureControl<Control>>(reference_.get(), container_.get());
    control->initialize();
    return control;
  }

  // Sets this frame's buttons: held and newly pressed.
  void pads(std::uint32_t held1, std::uint32_t pressed1, std::uint32_t held2 = 0, std::uint32_t pressed2 = 0) {
    pad1_->mButton.mButton = held1 | pressed1;
    pad1_->mButton.mTrigger = pressed1;
    pad2_->mButton.mButton = held2 | pressed2;
    pad2_->mButton.mTrigger = pressed2;
  }

  std::vector<std::uint8_t> bmg_, bmc_;
  std::unique_ptr<QMessage::TResourceContainer> container_;
  std::unique_ptr<T2QME::TReference> reference_;
  std::unique_ptr<Controller> pad1_, pad2_;
  RecordingSysIF sysIF_;
  RecordingSeMgr seMgr_;
};

}  // namespace message_test
