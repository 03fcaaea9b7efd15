// Sequence files: element timing, suspension, disabling, jumps, paragraphs,
// re-parsing and malformed files, on recording objects.
#include "Quarto/QStudio/QStudioStb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/studio_writers.h"

namespace {

using QStudio::stb::TObject;
using test_support::StbSequence;
using test_support::stb_object;
using test_support::write_stb;
using Log = std::vector<std::string>;

// Turns each callback into one line of text in a shared log, so a test can compare the exact order
// of events across a frame. The log is borrowed and has to outlive the object.
class Recorder : public TObject {
 public:
  Recorder(const QStudio::stb::TBlock& block, Log* log) : TObject(block), log_(log) {}
  void onBegin() override { log_->push_back("begin"); }
  void onEnd() override { log_->push_back("end"); }
  void onWait(std::uint32_t frames) override { log_->push_back("wait " + std::to_string(frames)); }
  // Only type and size are logged, so an expected line such as "paragraph 300/3" says nothing
  // about the content.
  void onParagraph(std::uint32_t type, const void*, std::uint32_t size) override {
    log_->push_back("paragraph " + std::to_string(type) + "/" + std::to_string(size));
  }
  void onData(const void* id, std::uint32_t length, const void* data, std::uint32_t size) override {
    std::string text = "data ";
    // A data paragraph without an id arrives with a null pointer and is logged as "-". Both
    // strings are built from explicit lengths, so neither needs a terminator.
    text += id != nullptr ? std::string(static_cast<const char*>(id), length) : "-";
    text += " " + std::string(static_cast<const char*>(data), size);
    log_->push_back(text);
  }

 private:
  Log* log_;
};

class RecordingFactory : public QStudio::stb::TFactory {
 public:
  explicit RecordingFactory(Log* log) : log_(log) {}
  TObject* create(const QStudio::stb::TBlock& block) override {
    // Counted before the type is looked at, so a refused SKIP block counts as well. A test can
    // thus tell whether the parser asked the factory at all.
    ++created;
    return block.type() == test_support::stb_type("SKIP") ? nullptr : new Recorder(block, log_);
  }
  int created = 0;

 private:
  Log* log_;
};

class QStudioStbTest : public ::testing::Test {
 protected:
  QStudioStbTest() { control.setFactory(&factory); }
  // Runs before any member is destroyed, so the objects go while the log, the factory and the file
  // bytes they may refer to still exist.
  ~QStudioStbTest() override { control.destroyObjects(); }
  // The default 0x40 lets parsing pass over blocks for which the factory returns no object; with
  // flags 0 such a block makes the parse fail.
  bool parse(const std::vector<test_support::StbBlock>& blocks, std::uint32_t flags = 0x40) {
    return parseFile(write_stb(blocks), flags);
  }
  bool parseFile(const std::vector<std::uint8_t>& file, std::uint32_t flags = 0x40) {
    // Keeps a copy of the bytes for the whole test, since objects go on reading their sequence
    // after the parse. When files_ grows, the inner vectors are moved and their buffers stay where
    // they are, so earlier pointers hold.
    files_.push_back(file);
    return parser.parse(files_.back().data(), static_cast<std::uint32_t>(files_.back().size()), flags);
  }
  // Gives the first object in the control, which is the one meant even in tests that parse
  // several.
  TObject* only() { return control.begin(); }
  // Empties the log as it returns it, so each comparison covers just the events since the previous
  // call.
  Log take() {
    Log out;
    out.swap(log);
    return out;
  }

  Log log;
  RecordingFactory factory{&log};
  QStudio::stb::TControl control;
  QStudio::stb::TParse parser{&control};

 private:
  std::vector<std::vector<std::uint8_t>> files_;
};

// A paragraph with no content that shows up as "paragraph 256/0", used to mark the moment a
// sequence gets past a wait.
const std::vector<test_support::StbParagraph> kMarker{test_support::StbParagraph{256, {}}};

// With no wait in the sequence, the object still reports one wait of 0 frames between begin and
// end. Advancing it again adds nothing to the log.
TEST_F(QStudioStbTest, EndOnlyBeginsWaitsZeroAndEnds) {
  ASSERT_TRUE(parse({stb_object("QACT", "a", StbSequence().end())}));
  EXPECT_FALSE(control.advance(1));
  EXPECT_EQ(take(), (Log{"begin", "wait 0", "end"}));
  EXPECT_EQ(only()->getState(), TObject::kEnded);
  EXPECT_FALSE(control.advance(1));
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(control.getStatus() & 0xF, 1u);  // every object ended
}

TEST_F(QStudioStbTest, WaitSpansAdvancesAndTheRestGoesOn) {
  // Frames 2 and 2 use up four of the first five. The third advance spends 1 on the rest, passes
  // the marker and puts its other frame into the wait of 4. That leaves 3, so the final advance of
  // 10 reports 3 and drops the surplus.
  ASSERT_TRUE(parse({stb_object("QACT", "a", StbSequence().wait(5).paragraphs(kMarker).wait(4).end())}));
  EXPECT_TRUE(control.advance(2));
  EXPECT_TRUE(control.advance(2));
  EXPECT_EQ(take(), (Log{"begin", "wait 2", "wait 2"}));
  EXPECT_TRUE(control.advance(2));
  EXPECT_EQ(take(), (Log{"wait 1", "paragraph 256/0", "wait 1"}));
  EXPECT_FALSE(control.advance(10));
  EXPECT_EQ(take(), (Log{"wait 3", "end"}));
}

TEST_F(QStudioStbTest, WaitThenParagraphsThenWait) {
  ASSERT_TRUE(parse({stb_object("QACT", "a", StbSequence().wait(3).paragraphs(kMarker).wait(10).end())}));
  EXPECT_TRUE(control.advance(3));
  // The wait takes all 3 frames, yet the marker still runs in this call. The next wait then starts
  // with nothing left to spend and reports 0; 9 and 1 frames later finish its 10.
  EXPECT_EQ(take(), (Log{"begin", "wait 3", "paragraph 256/0", "wait 0"}));
  EXPECT_TRUE(control.advance(9));
  EXPECT_FALSE(control.advance(1));
  EXPECT_EQ(take(), (Log{"wait 9", "wait 1", "end"}));
}

TEST_F(QStudioStbTest, SuspendedObjectKeepsWaitingUntilResumed) {
  // The suspend element raises the object's count by one. While the count is above zero, frames
  // are still reported as waits but the marker is not reached.
  ASSERT_TRUE(parse({stb_object("QACT", "a", StbSequence().suspend(1).paragraphs(kMarker).wait(100).end())}));
  EXPECT_TRUE(control.advance(1));
  EXPECT_TRUE(control.advance(1));
  EXPECT_EQ(take(), (Log{"begin", "wait 1", "wait 1"}));
  EXPECT_EQ(only()->getState(), TObject::kSuspended);
  only()->mSuspend -= 1;
  EXPECT_TRUE(control.advance(1));
  EXPECT_EQ(take(), (Log{"paragraph 256/0", "wait 1"}));
  // The scene's own suspend count holds every object.
  control.getControlObject().mSuspend = 1;
  EXPECT_TRUE(control.advance(2));
  EXPECT_EQ(take(), (Log{"wait 2"}));
  // The wait of 100 lost one frame before the scene was suspended. The 2 frames reported since
  // then were not taken from it, so 99 remain.
  EXPECT_EQ(only()->mWait, 99u);
}

TEST_F(QStudioStbTest, DisablingEndsOnceAndEnablingBeginsAgain) {
  ASSERT_TRUE(parse({stb_object("QACT", "a", StbSequence().wait(100).end())}));
  control.advance(1);
  take();
  only()->mFlags |= TObject::kFlagDisabled;
  // Advance still returns true here: a disabled object has not finished its sequence and can be
  // enabled again. The end callback comes on the first of these calls and not on the second.
  EXPECT_TRUE(control.advance(1));
  EXPECT_TRUE(control.advance(1));
  EXPECT_EQ(take(), (Log{"end"}));
  EXPECT_EQ(only()->getState(), TObject::kDisabled);
  // The complement is computed as an int, so it is cast back to the 16 bits of the flag field.
  only()->mFlags &= static_cast<std::uint16_t>(~TObject::kFlagDisabled);
  EXPECT_TRUE(control.advance(1));
  EXPECT_EQ(take(), (Log{"begin", "wait 1"}));
  // A block that starts disabled never begins.
  QStudioStbTest::parse({stb_object("QCMR", "off", StbSequence().end(), 0x8000)});
  control.advance(1);
  // The length passed to findObject counts the terminating zero: three letters and one more byte
  // make 4.
  EXPECT_EQ(control.findObject("off", 4)->getState(), TObject::kNew);
}

TEST_F(QStudioStbTest, FlagElementsOrAndXorTheFlags) {
  // Operation 1 is or, 2 is and, 3 is xor. The flags go to 0x00F0, then 0x0030, then 0x0131;
  // operation 9 changes nothing, and the later or with 0x8000 gives 0x8131.
  ASSERT_TRUE(parse({stb_object("QACT", "a", StbSequence().flags(1, 0x00F0).flags(2, 0x0030).flags(3, 0x0101)
                                                  .flags(9, 0xFFFF).wait(1).flags(1, 0x8000).wait(1).end())}));
  // After a finished wait the next element runs at once; the disabling
  // flag is seen before the element after it.
  control.advance(1);
  EXPECT_EQ(only()->mFlags, 0x8131);
  EXPECT_EQ(take(), (Log{"begin", "wait 1", "end"}));
  EXPECT_EQ(only()->getState(), TObject::kDisabled);
}

TEST_F(QStudioStbTest, JumpsLoopAndAJumpToItselfStopsForTheFrame) {
  StbSequence loop;
  loop.paragraphs(kMarker).wait(1);
  // The jump offset counts from the jump element itself. here() is the number of bytes written
  // before it, so its negative leads back to the first element, and an offset of 0 is a jump to
  // itself.
  loop.jump(-static_cast<std::int32_t>(loop.here()));
  ASSERT_TRUE(parse({stb_object("QACT", "loop", loop), stb_object("QACT", "self", StbSequence().jump(0).end())}));
  // The second object jumps to itself without any wait. If that did not stop for the frame, this
  // advance would never return.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(control.advance(1));
  int markers = 0;
  for (const std::string& line : take()) markers += line == "paragraph 256/0";
  // Frame 1 gives two markers and frames 2 and 3 one each, because each later frame ends the
  // pending wait and runs the body once more.
  EXPECT_EQ(markers, 4);  // the first frame runs the loop body twice: its wait ends within it
  TObject* self = control.findObject("self", 5);
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->getState(), TObject::kRunning);
  // A jump out of the block ends the sequence there.
  Log before = take();
  ASSERT_TRUE(parse({stb_object("QACT", "out", StbSequence().jump(4096).end())}));
  // Advances this object directly, so the two looping objects from the first file do not move.
  control.findObject("out", 4)->advance(1);
  EXPECT_EQ(control.findObject("out", 4)->getState(), TObject::kEnded);
}

TEST_F(QStudioStbTest, ControlParagraphsTakeEffectAfterTheList) {
  using test_support::StbParagraph;
  // The layout is a length of 2 in the first four bytes, the id padded to four bytes, then the
  // data "xy". The log shows the id without its padding.
  std::vector<std::uint8_t> withId{0, 0, 0, 2, 'i', 'd', 0, 0, 'x', 'y'};
  StbSequence s;
  // Types 1, 2 and 7 leave no line in the log. Type 1 carries an operation and a value like a flag
  // element: 1 is or, with 0x8000.
  s.paragraphs({StbParagraph{2, {0, 0, 0, 9}}, StbParagraph{2, {0, 0, 0, 2}}, StbParagraph{0x80, {'h', 'i'}},
                StbParagraph{0x81, withId}, StbParagraph{1, {0, 1, 0x80, 0}}, StbParagraph{300, {1, 2, 3}, true},
                StbParagraph{7, {}}});
  s.end();
  ASSERT_TRUE(parse({stb_object("QACT", "a", s)}));
  EXPECT_TRUE(control.advance(1));
  // The later wait replaces the earlier; the disabling flag is seen at the
  // next check, before the object waits on.
  EXPECT_EQ(take(), (Log{"begin", "data - hi", "data id xy", "paragraph 300/3", "wait 1"}));
  // The second wait paragraph set 2 frames in place of 9, and this frame used one of them.
  EXPECT_EQ(only()->mWait, 1u);
  control.advance(1);
  EXPECT_EQ(take(), (Log{"end"}));
}

TEST_F(QStudioStbTest, ReparsingWithFindAndNeverCreateRewindsAndCreatesNothing) {
  const std::vector<std::uint8_t> file =
      write_stb({stb_object("QACT", "a", StbSequence().wait(2).end()), stb_object("QCMR", "b", StbSequence().end())});
  ASSERT_TRUE(parseFile(file));
  EXPECT_EQ(factory.created, 2);
  control.advance(5);
  EXPECT_EQ(only()->getState(), TObject::kEnded);
  // "a" is found and rewound to its new state. "new" has no object and gets none, yet the parse
  // succeeds without 0x40. "b" is not in this file, so it stays ended.
  ASSERT_TRUE(parseFile(write_stb({stb_object("QACT", "a", StbSequence().wait(2).end()),
                                   stb_object("QLIT", "new", StbSequence().end())}),
                        0x30));
  EXPECT_EQ(factory.created, 2);
  EXPECT_EQ(control.getObjectCount(), 2u);
  EXPECT_EQ(only()->getState(), TObject::kNew);
  EXPECT_EQ(control.findObject("b", 2)->getState(), TObject::kEnded);
}

TEST_F(QStudioStbTest, UncreatedBlocksFailWithoutTheirFlag) {
  const std::vector<test_support::StbBlock> blocks{stb_object("SKIP", "s", StbSequence().end()),
                                                   stb_object("QACT", "a", StbSequence().end())};
  // The refused block comes first and stops the parse, so the good block after it is not created
  // either.
  EXPECT_FALSE(parse(blocks, 0));
  EXPECT_EQ(control.getObjectCount(), 0u);
  EXPECT_TRUE(parse(blocks, 0x40));
  EXPECT_EQ(control.getObjectCount(), 1u);
  QStudio::stb::TControl bare;
  QStudio::stb::TParse bareParser(&bare);
  const std::vector<std::uint8_t> file = write_stb(blocks);
  // Without a factory the parse fails even with 0x40, which covers a factory that declines but not
  // a missing one.
  EXPECT_FALSE(bareParser.parse(file.data(), static_cast<std::uint32_t>(file.size()), 0x40));
}

TEST_F(QStudioStbTest, HeaderVersionsAndMalformedFiles) {
  const std::vector<test_support::StbBlock> one{stb_object("QACT", "a", StbSequence().end())};
  for (std::uint16_t version : {0, 4}) EXPECT_FALSE(parseFile(write_stb(one, version))) << version;
  for (std::uint16_t version : {1, 3}) EXPECT_TRUE(parseFile(write_stb(one, version))) << version;
  auto zero = stb_object("QACT", "z", StbSequence().end());
  // A block of size 0 would never move the parser forward, and the next one claims 1048576 bytes,
  // far past the end of the file. Both must be refused before an object is made.
  zero.sizeOverride = 0;
  auto past = stb_object("QACT", "p", StbSequence().end());
  past.sizeOverride = 1 << 20;
  StbSequence longContent;
  longContent.word(0x80000FFF);  // content of 4095 bytes in a short block
  std::vector<std::uint8_t> manyBlocks = write_stb(one);
  // Overwrites the block count in the header with 0xFFFFFFFF while the file holds a single block.
  manyBlocks[12] = manyBlocks[13] = manyBlocks[14] = manyBlocks[15] = 0xFF;
  // The accepted versions above have already created objects, so later counts are compared with
  // this one and not with zero.
  const std::uint32_t before = control.getObjectCount();
  EXPECT_FALSE(parse({zero}, 0x42));
  EXPECT_FALSE(parse({past}, 0x42));
  EXPECT_FALSE(parseFile(manyBlocks, 0x42));
  EXPECT_EQ(control.getObjectCount(), before);
  // The added bit 0x01 makes the parser go on after an error. The result is still false, but the
  // one real block has become an object.
  EXPECT_FALSE(parseFile(manyBlocks, 0x43));  // going on parses the block that is there
  EXPECT_EQ(control.getObjectCount(), before + 1);
  EXPECT_FALSE(parseFile(std::vector<std::uint8_t>(20, 0), 0x43));
  ASSERT_TRUE(parse({stb_object("QACT", "long", longContent)}));
  TObject* o = control.findObject("long", 5);
  // An element that claims more content than its block holds ends the sequence on the first
  // advance.
  EXPECT_FALSE(o->advance(1));
  EXPECT_EQ(o->getState(), TObject::kEnded);
}

}  // namespace
