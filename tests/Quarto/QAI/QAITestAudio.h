// File: tests/Quarto/QAI/QAITestAudio.h
//
// What the audio interface tests set up alike: the interface's process
// state cleared with audio switched on over the test heap, a sound info
// table of the test's own loaded, sequences and streams started by number,
// a sequence root that only waits, a stream control over a stream table,
// the sequence control's queued parameter slots applied as the audio
// thread would, and an archive image mounted from a copy on the test heap.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAI/QAIStreamControl.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "support/rarc_writer.h"
#include "support/sound_setup_writer.h"

namespace qai_test {

// The id kind of sequences; a sequence's id is this with its number.
inline constexpr std::uint32_t kSequenceKind = 0x80000000u;
// The id kind of streams.
inline constexpr std::uint32_t kStreamKind = 0xC0000000u;

inline bool audioOn() { return true; }
inline bool audioOff() { return false; }

// A fresh interface: process state cleared, `heap` the audio heap, audio on.
inline void enterAudio(QKRHeap* heap) {
  QAInter::resetProcessState();
  QAInter::AudioSettings::setAudioHeap(heap);
  QAIBasic::setAudioSwitch(&audioOn);
}

// Writes the table `spec` describes into `table`, which must outlive the
// load, and loads it as the sound info table.
inline ::testing::AssertionResult loadSoundInfo(const test_support::SoundInfoTableSpec& spec,
                                                std::vector<std::uint8_t>& table) {
  table = test_support::write_sound_info_table(spec);
  if (QAInter::soundInfoTable().load(table.data(), static_cast<std::uint32_t>(table.size()))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the sound info table was refused";
}

// Starts sequence `number` with its row of the loaded table.
inline bool startSequence(QAInter::SeqControl& control, QAISound** slot, std::uint32_t number,
                          std::uint32_t fadeFrames = 0, const QAISoundActor* actor = nullptr) {
  const std::uint32_t id = kSequenceKind | number;
  return control.startSequence(slot, actor, id, fadeFrames, 0, QAInter::soundInfoTable().find(id));
}

// Starts stream `number` with its row of the loaded table.
inline bool startStream(QAInter::StreamControl& control, QAISound** slot, std::uint32_t number) {
  const std::uint32_t id = kStreamKind | number;
  return control.startStream(slot, nullptr, id, 0, 0, QAInter::soundInfoTable().find(id));
}

// A new stream control in `control`, started and given `table` (which must
// outlive it) as its stream table.
inline ::testing::AssertionResult makeStreamControl(
    std::unique_ptr<QAInter::StreamControl>& control, const std::vector<std::uint8_t>& table) {
  control = std::make_unique<QAInter::StreamControl>();
  if (!control->init()) return ::testing::AssertionFailure() << "the stream control did not start";
  control->setStreamTable(table.data(), static_cast<std::uint32_t>(table.size()));
  return ::testing::AssertionSuccess();
}

// The data callback of tests whose sequences need no notes: a root block
// that only waits, so the root track never ends by itself.
inline void idleRootData(QAInter::SeqControl::DataResult* result, std::uint32_t phase,
                         std::uint16_t, QAISequence*) {
  static const std::uint8_t kIdleRoot[4] = {0, 0, 0, 0};
  if (phase != 0) return;
  result->data = kIdleRoot;
  result->size = sizeof(kIdleRoot);
}

// Takes a queued slot off its queue and applies it, as the audio thread does.
inline void applyQueued(QAInter::TrackParamSlot& slot) {
  if (!slot.node.isQueued()) return;
  slot.node.mLink.getList()->remove(&slot.node.mLink);
  QAInter::TrackParamSlot::apply(&slot);
}

// Every player's queued root and track slots applied.
inline void applyQueuedSlots(QAInter::SeqControl& control) {
  for (std::uint32_t p = 0; p < QAInter::SeqControl::kPlayers; ++p) {
    QAInter::SeqControl::Player& player = control.getPlayer(p);
    applyQueued(player.rootSlot);
    for (QAInter::TrackParamSlot& slot : player.trackSlots) applyQueued(slot);
  }
}

// The archive `writer` builds, copied onto `heap` and mounted from there.
inline QKRArchive* mountArchive(const test_support::RarcWriter& writer, QKRHeap* heap) {
  const std::vector<std::uint8_t> image = writer.build();
  void* copy = heap->allocBlock(static_cast<std::uint32_t>(image.size()), 32);
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, image.data(), image.size());
  return QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), heap, 1);
}

}  // namespace qai_test
