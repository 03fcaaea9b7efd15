// Message processors and the control, on recording processors: inserts,
// selects, branches, jumps, encodings and malformed tags.
#include "Quarto/QMessage/QMessageControl.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "support/message_writers.h"

namespace {

using Log = std::vector<std::string>;

// Plays hand-built message texts through a control and compares the callbacks, in order, with an
// expected log. The helpers assemble tags byte by byte, the fixture parses them into a container,
// and the control then steps the sequence processor through the text with one update per frame
// until the text ends. Rendering is a separate pass that replays the text up to where the sequence
// stands. Both processors write to the same log, so tests clear it between passes.
std::string tag(std::uint8_t group, std::uint16_t code, const std::string& data = {}) {
  // The layout is the 0x1A marker, a length that counts these five bytes too, the group, and the
  // code with its high byte first. tag(0xFD, 1) gives 1A 05 FD 00 01. The length is one byte, so
  // data may be at most 250 bytes.
  std::string t{'\x1A', static_cast<char>(5 + data.size()), static_cast<char>(group), static_cast<char>(code >> 8),
                static_cast<char>(code & 0xFF)};
  return t + data;
}
// High byte first. The casts keep the low 8 bits of each part, so 0xFF00 becomes FF 00.
std::string u16(std::uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string u32(std::uint32_t v) { return u16(v >> 16) + u16(v & 0xFFFF); }

// Turns each callback into one log entry and lets a test steer the branch choice and the number of
// steps.
class Sequence : public QMessage::TSequenceProcessor {
 public:
  Sequence(const QMessage::TReference* r, QMessage::TControl* c, Log* log) : TSequenceProcessor(r, c), log_(log) {}
  void onCharacter(std::uint32_t c) override {
    // Single-byte characters are logged as themselves. Wider ones get the prefix 0x followed by
    // decimal digits, so 0x82A0 appears as 0x33440, and expectations must be built the same way.
    log_->push_back(c < 0x100 ? std::string(1, static_cast<char>(c)) : "0x" + std::to_string(c));
  }
  void onSelectBegin(std::uint32_t n) override { log_->push_back("select " + std::to_string(n)); }
  void onSelectSeparator() override { log_->push_back("|"); }
  void onSelectEnd() override { log_->push_back("select end"); }
  void onEnd() override { log_->push_back("end"); }
  void onBranch(const void*, const char*) override { log_->push_back("branch"); }
  void onJump(const void*, const char*) override { log_->push_back("jump"); }
  std::uint32_t getBranchChoice() override { return choice; }
  // Asked before every step: past the budget the text stops for the frame.
  bool canContinue() override { return ++steps <= stepBudget; }
  std::uint32_t choice = kNoBranch;
  std::uint64_t steps = 0;
  // The default is the largest 64-bit value, so the text is not held back unless a test lowers it.
  std::uint64_t stepBudget = ~std::uint64_t{0};

 private:
  Log* log_;
};

// Its end entry differs from the sequence's, which keeps the two passes apart in the shared log.
class Rendering : public QMessage::TRenderingProcessor {
 public:
  Rendering(const QMessage::TReference* r, Log* log) : TRenderingProcessor(r), log_(log) {}
  void onCharacter(std::uint32_t c) override { log_->push_back(std::string(1, static_cast<char>(c))); }
  void onEnd() override { log_->push_back("render end"); }

 private:
  Log* log_;
};

class QMessageControlTest : public ::testing::Test {
 protected:
  void add(std::uint8_t encoding, std::uint16_t group, const std::vector<std::string>& texts,
           std::vector<std::uint32_t> ids = {}) {
    test_support::MesgSpec s;
    s.encoding = encoding;
    s.group = group;
    for (const std::string& t : texts) s.entries.push_back({t, {}});
    // Identifiers are written only when given, so the other tests address messages by group and
    // index alone.
    if (!ids.empty()) {
      s.mid1 = true;
      s.format = 0;
      s.ids = ids;
    }
    // A list does not move its elements, so the bytes of earlier files stay where they were parsed
    // when more are added.
    files_.push_back(test_support::write_mesg(s));
    ASSERT_TRUE(QMessage::TParse(&container).parse(files_.back().data(),
                                                   static_cast<std::uint32_t>(files_.back().size()), 0));
  }
  Log run(std::uint32_t group, std::uint32_t index, int frames = 100) {
    log.clear();
    EXPECT_TRUE(control.setMessageCode(group, index));
    // update returns true while the text is still going on. The frame limit keeps a text that
    // never finishes from hanging the test.
    for (int i = 0; i < frames && control.update(); ++i) {
    }
    return log;
  }

  QMessage::TResourceContainer container;
  QMessage::TReference reference{&container};
  Log log;
  // The control and the sequence processor need each other's address, so the control starts with
  // null processors and SetUp fills them in.
  QMessage::TControl control{nullptr, nullptr};
  Sequence sequence{&reference, &control, &log};
  Rendering rendering{&reference, &log};

  void SetUp() override {
    control.mSequence = &sequence;
    control.mRendering = &rendering;
  }

 private:
  std::list<std::vector<std::uint8_t>> files_;
};

TEST_F(QMessageControlTest, InsertsComeInOrderWithOneEnd) {
  add(1, 1, {"A" + tag(0xFD, 1) + "C", "B"});
  // The insert plays message 1 of the same group and comes back for the C. The end of the inserted
  // text is not reported.
  EXPECT_EQ(run(1, 0), (Log{"A", "B", "C", "end"}));
  EXPECT_EQ(control.mText, nullptr);
}

TEST_F(QMessageControlTest, FifthNestedInsertIsDropped) {
  add(1, 1, {"0" + tag(0xFD, 1) + ".", "1" + tag(0xFD, 2), "2" + tag(0xFD, 3), "3" + tag(0xFD, 4),
             "4" + tag(0xFD, 5), "5"});
  // Messages 1 to 4 use up the four levels, so the insert of message 5 at the end of message 4
  // does nothing. The final dot shows that all levels were left again.
  EXPECT_EQ(run(1, 0), (Log{"0", "1", "2", "3", "4", ".", "end"}));
}

TEST_F(QMessageControlTest, SelectPlaysEveryChoiceThenGoesOn) {
  // Choices follow the tag's data; offsets count from its end.
  const std::string choices = std::string("x") + '\0' + "y" + '\0' + "z" + '\0';
  // Each choice is one letter and a terminating zero, hence the offsets 0, 2 and 4. Group 0xF6
  // holds them as 16-bit values, 0xF5 below as 32-bit ones.
  add(1, 1, {tag(0xF6, 3, u16(0) + u16(2) + u16(4)) + choices + "!"});
  // After the choices' texts the text goes on after the tag: the choice
  // bytes themselves follow and are read as text too.
  const Log got = run(1, 0);
  // Only the select itself is pinned, seven entries. What the choice bytes add afterwards is left
  // open except for the final end.
  const Log head(got.begin(), got.begin() + 7);
  EXPECT_EQ(head, (Log{"select 3", "x", "|", "y", "|", "z", "select end"}));
  EXPECT_EQ(got.back(), "end");
  // No choices, or offsets past the tag: nothing is played.
  add(1, 2, {tag(0xF5, 0) + "a", tag(0xF5, 2, u32(0)) + "b"});
  EXPECT_EQ(run(2, 0), (Log{"a", "end"}));
  EXPECT_EQ(run(2, 1), (Log{"b", "end"}));
}

TEST_F(QMessageControlTest, BranchesWaitForTheChoiceAndSkipNoMessage) {
  // The targets start after the first 16-bit value: choice 0 reads 0xFF00 and choice 1 reads 2,
  // the message Z.
  add(1, 1, {"a" + tag(0xF8, 0, u16(2) + u16(0xFF00) + u16(2)) + "b", "unused", "Z"});
  sequence.choice = 0;  // the entry 0xFF00: no message
  EXPECT_EQ(run(1, 0), (Log{"a", "b", "end"}));
  EXPECT_EQ(control.mIndex, 0);

  sequence.choice = QMessage::TSequenceProcessor::kChoiceUndecided;
  log.clear();
  ASSERT_TRUE(control.setMessageCode(1, 0));
  const char* before = nullptr;
  // The first update plays the a and stops at the tag. The later ones must stay there and still
  // report the text as running, and the log below holds the a once, so nothing is replayed while
  // waiting.
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(control.update());
    if (i == 0) before = control.mPosition;
    EXPECT_EQ(control.mPosition, before);
  }
  sequence.choice = 1;
  while (control.update()) {
  }
  EXPECT_EQ(log, (Log{"a", "branch", "Z", "end"}));
  EXPECT_EQ(control.mIndex, 2);
}

TEST_F(QMessageControlTest, JumpsAndSystemTags) {
  // Group 0xFC takes the target index from its code and stays in the message group. Code 6 of
  // group 0xFF packs both into 32 bits, so 2 << 16 | 0 is group 2, index 0. A jump does not
  // return, so the text after it is not played.
  add(1, 1, {"a" + tag(0xFC, 1) + "never", "b" + tag(0xFF, 6, u32(2 << 16 | 0)), "self" + tag(0xFC, 2)});
  add(1, 2, {"c" + tag(0xFF, 5, u32(1 << 16 | 3)) + tag(0xFF, 4, u32(9)) + tag(0xFF, 1, u32(0)), "d"});
  EXPECT_EQ(run(1, 0), (Log{"a", "jump", "b", "jump", "c", "end"}));  // 1:3 does not exist
  EXPECT_EQ(control.mGroup, 2);
  // A message that jumps to itself stops for the frame instead of hanging.
  log.clear();
  ASSERT_TRUE(control.setMessageCode(1, 2));
  EXPECT_TRUE(control.update());
  EXPECT_TRUE(control.update());
}

TEST_F(QMessageControlTest, RenderingReplaysUpToTheSequencePosition) {
  struct Typing : Sequence {
    using Sequence::Sequence;
    // Each question uses up one step, and at zero or below the answer is no. A budget of 2
    // therefore plays a and b and stops before the tag.
    bool canContinue() override { return budget-- > 0; }
    int budget = 0;
  };
  add(1, 1, {"ab" + tag(0xFC, 0) + "cd"});
  Typing typing(&reference, &control, &log);
  control.mSequence = &typing;
  ASSERT_TRUE(control.setMessageCode(1, 0));
  // Before the first update the sequence stands at the start: nothing shows.
  log.clear();
  control.render();
  EXPECT_EQ(log, (Log{"render end"}));
  typing.budget = 2;
  EXPECT_TRUE(control.update());
  log.clear();
  control.render();
  EXPECT_EQ(log, (Log{"a", "b", "render end"}));  // the rendering processor ignores the jump
}

TEST_F(QMessageControlTest, EncodingsFormCharacters) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the A
  // would become part of it.
  add(3, 1, {"\x82\xA0" "A"});
  EXPECT_EQ(run(1, 0), (Log{"0x" + std::to_string(0x82A0), "A", "end"}));
  // Group 1 of the fixture's container already holds the two-byte text, so the single-byte reading
  // gets its own container, reference and control.
  QMessage::TResourceContainer single;
  QMessage::TReference singleRef(&single);
  test_support::MesgSpec s;
  s.encoding = 1;
  s.group = 1;
  s.entries = {{"\x82\xA0", {}}};
  const auto file = test_support::write_mesg(s);
  ASSERT_TRUE(QMessage::TParse(&single).parse(file.data(), static_cast<std::uint32_t>(file.size()), 0));
  Log own;
  QMessage::TControl other(nullptr, nullptr);
  Sequence seq(&singleRef, &other, &own);
  // Only the sequence is attached. The rendering processor stays null, which is enough here
  // because render is not called.
  other.mSequence = &seq;
  ASSERT_TRUE(other.setMessageCode(1, 0));
  while (other.update()) {
  }
  EXPECT_EQ(own, (Log{"\x82", "\xA0", "end"}));
}

TEST_F(QMessageControlTest, IdentifierFoundInTheSecondResourceMakesItCurrent) {
  add(1, 1, {"one"}, {100});
  add(1, 2, {"two", "three"}, {200, 300});
  // 300 is the second identifier of the second file, so the lookup has to pass the first resource
  // and ends at group 2, index 1.
  ASSERT_TRUE(control.setMessageCodeFromID(300, 0));
  EXPECT_EQ(control.mGroup, 2);
  EXPECT_EQ(control.mIndex, 1);
  EXPECT_EQ(sequence.mResource, container.findResource(2));
  EXPECT_FALSE(control.setMessageCodeFromID(400, 0));
}

// Malformed tags and texts end the text; nothing reads past the text data.
TEST_F(QMessageControlTest, MalformedTagsEndTheText) {
  // The three broken lengths are 0, 3, which is less than the five bytes of the tag's head, and
  // 0x7F, which runs far past the end of the text. The fourth text below has a sound length but
  // announces 32767 choices with data for one offset.
  const std::string zero{'\x1A', '\0', '\x01', '\0', '\0'};
  const std::string three{'\x1A', '\x03', '\x01'};
  const std::string past{'\x1A', '\x7F', '\x01', '\0', '\0'};
  add(1, 1, {"a" + zero + "b", "a" + three + "b", "a" + past, "a" + tag(0xF5, 0x7FFF, u32(0))});
  // A tag that never moves the position on would step for ever: a budget of
  // 16 steps stops the one frame each text gets, so such a fault fails
  // below instead of hanging.
  sequence.stepBudget = 16;
  for (std::uint32_t i = 0; i < 4; ++i) {
    // The counter runs on across texts, so without this reset the later ones would start with part
    // of the budget already spent.
    sequence.steps = 0;
    const Log got = run(1, i, 1);
    // A second update returning false proves that the text had ended, and was not merely cut off
    // by the budget.
    EXPECT_FALSE(control.update()) << i << ": the text did not end within its steps";
    ASSERT_FALSE(got.empty()) << i;
    EXPECT_EQ(got.front(), "a") << i;
    EXPECT_EQ(got.back(), "end") << i;
    EXPECT_LE(got.size(), 4u) << i;
    EXPECT_LE(sequence.steps, 4u) << i;
  }
}

}  // namespace
