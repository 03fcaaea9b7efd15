// A cut scene's message object chooses messages of a message control.
#include "Quarto/QStudio/QStudioMessageAdaptor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "QStudioStageFakes.h"
#include "support/message_writers.h"

namespace {

// The processor only writes down the text of each message that begins, so the test sees what the
// control started and in which order.
struct Sequence : QMessage::TSequenceProcessor {
  using TSequenceProcessor::TSequenceProcessor;
  void onBegin(const void*, const char* text) override { begun.push_back(text); }
  std::vector<std::string> begun;
};

TEST(QStudioMessageAdaptorTest, MessageCommandsChooseTheControlsMessage) {
  test_support::MesgSpec spec;
  spec.group = 3;
  spec.entries = {{"first", {}}, {"second", {}}};
  const std::vector<std::uint8_t> file = test_support::write_mesg(spec);
  QMessage::TResourceContainer container;
  ASSERT_TRUE(QMessage::TParse(&container).parse(file.data(), static_cast<std::uint32_t>(file.size()), 0));
  QMessage::TReference reference(&container);
  QMessage::TControl messages(nullptr, nullptr);
  Sequence sequence(&reference, &messages);
  // The processor needs the control's address when it is built, so the control exists first and
  // gets the processor afterwards.
  messages.mSequence = &sequence;

  studio_test::RecordingSystem system;
  studio_test::Scene scene(&system);
  QStudio_QMessage::TCreateObject creator(&messages);
  scene.factory.appendCreateObject(&creator);
  test_support::StbSequence s;
  // The data word holds the group in its high half and the entry in its low half: 3u << 16 | 1 is
  // entry 1 of group 3, "second".
  s.paragraphs({test_support::stb_command_word(66, 25, 3u << 16 | 1), test_support::stb_command_word(66, 2, 0),
                test_support::stb_command_word(67, 25, 3u << 16)});
  // The file has only group 3. One frame later group 9 is stored in the control, but its entry is
  // null and no message begins.
  s.wait(1).paragraphs({test_support::stb_command_word(66, 25, 9u << 16)}).end();
  ASSERT_TRUE(scene.parse({test_support::stb_object("QMSG", "talk", s)}));
  ASSERT_EQ(scene.control.getObjectCount(), 1u);
  while (scene.control.advance(1)) {
  }
  // Only the number command chose a message; an unknown group finds none.
  EXPECT_EQ(sequence.begun, (std::vector<std::string>{"second"}));
  EXPECT_EQ(messages.mGroup, 9);
  EXPECT_EQ(messages.mEntry, nullptr);
}

}  // namespace
