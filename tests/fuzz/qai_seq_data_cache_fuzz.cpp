// Fuzz target: the sequence control reads sequence data from the sequence
// archive entry by entry, by the size the archive records, into the slots
// of its data cache. The input is the cache's geometry, an archive (built
// from entry sizes, or an image of its own), the sequence rows (flags and
// entry number) and a run of starts, stops and frames. Every read must stay
// inside its slot or stay entry, and a sequence never plays past the data
// it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quarto/QAI/QAIAudioSettings.h"
#include "Quarto/QAI/QAIBasic.h"
#include "Quarto/QAI/QAISeqControl.h"
#include "Quarto/QAI/QAISeqDataCache.h"
#include "Quarto/QAI/QAISequence.h"
#include "Quarto/QAI/QAISoundInfo.h"
#include "Quarto/QAS/QASTask.h"
#include "Quarto/QAS/QASTrack.h"
#include "Quarto/QKernel/QKRArchive.h"
#include "fuzz_input.h"
#include "qas_fuzz_kit.h"
#include "support/rarc_writer.h"
#include "support/sound_setup_writer.h"

namespace {

bool audioOn() { return true; }

constexpr std::uint32_t kSequences = 8;

// Data of every playing sequence lies inside one of the cache's buffers.
void checkData(QAInter::SeqControl& control, QAISound* const* slots) {
  QAInter::SeqDataCache& cache = control.getDataCache();
  for (std::uint32_t n = 0; n < kSequences; ++n) {
    const QAISequence* s = static_cast<const QAISequence*>(slots[n]);
    if (s == nullptr || s->mRoot == nullptr || s->mCacheSlot == 0xFF ||
        s->mState < QAInter::SeqControl::kRootStarted) {
      continue;
    }
    const std::uint8_t* data = s->mRoot->mData;
    const std::uint32_t size = s->mRoot->mSize;
    const std::uint32_t autos = cache.getAutoSlots();
    if (s->mCacheSlot < autos) {
      if (data != cache.autoSlot(s->mCacheSlot).buffer || size > cache.getAutoSlotSize()) {
        std::abort();
      }
    } else if (s->mCacheSlot - autos < cache.getStayUsed()) {
      const QAInter::SeqDataCache::Slot& e = cache.stayEntry(s->mCacheSlot - autos);
      if (data != e.buffer || size != e.size) std::abort();
    }
  }
}

// The kit, its track pool and the disc thread are made once: a host thread
// never goes away (an ended one is parked), so one per input would pile up.
// Each input gets a heap of its own on the kit's, destroyed after it.
QKRHeap* kitOnce() {
  static QKRHeap* root = nullptr;
  static bool tried = false;
  if (!tried) {
    tried = true;
    QKRHeap* heap = qas_fuzz::freshKit(true);
    if (heap != nullptr && QASTrack::initPool(16) && QASDiscTask::createThread(3, 128, 4096)) {
      root = heap;
    }
  }
  return root;
}

// Returns once the disc thread has run every read posted before: it takes
// its messages in order, and a read of nothing answers at once.
void finishReads() { QASDiscTask::loadResource(nullptr, 0, nullptr, 0); }

void run(fuzz_support::Input& in, QKRHeap* heap) {
  const std::uint32_t autoSlots = 1 + in.take<std::uint8_t>() % 4;
  const std::uint32_t autoSize = in.take<std::uint16_t>() & 0x3FF;
  const std::uint32_t staySlots = in.take<std::uint8_t>() % 4;
  const std::uint32_t staySize = in.take<std::uint16_t>() & 0x7FF;
  const std::uint8_t mode = in.take<std::uint8_t>();

  // The archive: four entries of the sizes given, or an image as it is.
  std::vector<std::uint8_t> image;
  if ((mode & 1) == 0) {
    test_support::RarcWriter w("seq");
    for (std::uint32_t i = 0; i < 4; ++i) {
      const std::uint32_t length = in.take<std::uint16_t>() & 0x7FF;
      w.add("s" + std::to_string(i) + ".bms",
            std::vector<std::uint8_t>(length, static_cast<std::uint8_t>(i + 1)));
    }
    image = w.build();
  } else {
    image = in.bytes(in.take<std::uint16_t>() & 0x1FFF);
  }
  QKRArchive* archive = nullptr;
  if (!image.empty()) {
    void* copy = heap->allocBlock(static_cast<std::uint32_t>(image.size()), 32);
    if (copy == nullptr) return;
    std::memcpy(copy, image.data(), image.size());
    archive = QKRArchive::mountMemory(copy, static_cast<std::uint32_t>(image.size()), heap, 1);
  }

  // Sequence rows: read at once, without waiting, staying, with or
  // without an auto slot to fall back on; entries 0..5 (4 and 5 missing).
  test_support::SoundInfoTableSpec spec;
  for (std::uint32_t n = 0; n < kSequences; ++n) {
    const std::uint8_t f = in.take<std::uint8_t>();
    spec.rows[QAInter::kSequenceRow].push_back(
        {static_cast<std::uint32_t>(f & 0x70), 10, static_cast<std::uint8_t>(n),
         static_cast<std::uint16_t>((f & 0x7) % 6), 1.0f, 127, 0});
  }
  const std::vector<std::uint8_t> table = test_support::write_sound_info_table(spec);
  if (!QAInter::soundInfoTable().load(table.data(), static_cast<std::uint32_t>(table.size()))) {
    return;
  }
  auto control = std::make_unique<QAInter::SeqControl>();
  control->init();
  control->setArchiveCache(archive);
  control->initDataCache(autoSlots, autoSize, staySlots, staySize);
  QAISound* slots[kSequences] = {};
  for (std::uint32_t step = 0; step < 64 && in.pos < in.size; ++step) {
    const std::uint8_t op = in.take<std::uint8_t>();
    const std::uint32_t n = op & 7;
    switch (op >> 6) {
      case 0:
      case 1: {
        const std::uint32_t id = 0x80000000u | n;
        control->startSequence(&slots[n], nullptr, id, 0, 0,
                               QAInter::soundInfoTable().find(id));
        break;
      }
      case 2:
        if (slots[n] != nullptr) slots[n]->stop(0);
        break;
      default:
        // Reads without waiting finish first now and then.
        if ((op & 8) != 0) finishReads();
        control->processFrame();
        checkData(*control, slots);
        break;
    }
  }
  // Every read finished, then all stopped; no read is left to report to
  // the players once they go.
  finishReads();
  control->processFrame();
  checkData(*control, slots);
  for (QAISound* s : slots) {
    if (s != nullptr) s->stop(0);
  }
  control->processFrame();
  finishReads();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (16u << 10)) return 0;
  fuzz_support::Input in{data, size};
  QKRHeap* root = kitOnce();
  if (root == nullptr) return 0;
  QKRExpHeap* heap = QKRExpHeap::create(1u << 20, root, false);
  if (heap == nullptr) return 0;
  QAInter::resetProcessState();
  QAInter::AudioSettings::setAudioHeap(heap);
  QAIBasic::setAudioSwitch(&audioOn);
  run(in, heap);
  QAInter::resetProcessState();
  heap->destroy();
  return 0;
}

