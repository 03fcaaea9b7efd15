// The check mode of frames between ticks (QSTL_PRESENT_CHECK): presenting
// must change nothing in the console's main memory and in three globals.
// Ranges other threads change on their own are learnt first (a 20 ms pause
// outside the emulation), then two frames are drawn with interrupts off and
// every changed run is sorted into volatile, render-only, allowed or other.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <new>
#include <thread>
#include <vector>

#include "Game/ParticleMgr.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "Quarto/Q3D/Q3DSys.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/thread.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/SmoothPresent.h"
#include "sysVTU/System.h"
#include "vesper/os/memory.h"

namespace SmoothPresent {
namespace {

// Length of an unchanged gap that ends a run; shorter gaps are swallowed, so a struct changed in
// several close fields is reported once.
constexpr std::size_t kJoinGap = 32;
// Once this many ranges are learnt, further stage 0 changes are dropped, and the same bytes would
// then be counted against the frames.
constexpr std::size_t kMaxVolatile = 8192;
// A full list takes no new kinds, but kinds already in it go on counting and the totals of other
// runs are not affected.
constexpr std::size_t kMaxKinds = 4096;
constexpr int kMaxPrinted = 40;
// Must stay a power of two: blockAt and forEachRun mask offsets with kPage - 1.
constexpr std::size_t kPage = 4096;
// With 16 bytes a step this gives a reach of 1048560 bytes, the furthest below an offset that
// blockAt looks for a header.
constexpr std::size_t kHeaderSteps = 65535;
constexpr std::size_t kHeaderReach = kHeaderSteps * 16;

// Half-open: end is the first offset after the range, so two ranges that meet at one offset do not
// overlap.
struct Range {
  std::size_t begin, end;  // offsets into the checked memory
};

// The place a changed run is reported under. A size of -1 tells callers that no block was found
// and that data is the start of a page.
struct Block {
  std::size_t data = 0;  // offset of the block's data (or of the page)
  int size = -1;         // the block's data size; -1 for a page
  // The pointer-sized value at data, kept only to be printed and compared as a mark of what the
  // block holds; it is not followed.
  const void* firstWord = nullptr;
};

// Changes that look alike across checks: the same stage, block size, offset and first word. A
// field written in many similar blocks thus ends up in one line of the list.
struct Kind {
  int stage;
  unsigned long count;
  std::size_t bytes;
  int blockSize;
  std::size_t offset;
  const void* firstWord;
};

// One instance serves all checks. The volatile and render-only ranges are rebuilt by each check,
// while the kinds and the totals keep growing until setCheckMemoryForTest resets them.
struct CheckState {
  std::uint8_t* base = nullptr;
  std::size_t size = 0;
  bool memorySet = false;
  // As large as the checked memory and reused: it holds the state before the pause first, then the
  // state before each of the two frames.
  std::unique_ptr<std::uint8_t[]> copy;
  // Set before the first allocation, so a failed one is not tried again; later checks then compare
  // the globals only.
  bool copyTried = false;
  std::vector<Range> volatileRanges;
  std::vector<Range> renderOnly;
  std::vector<Kind> kinds;
  unsigned long checks = 0;
  unsigned long badChecks = 0;
  // Index 0 is stage 1 and index 1 is stage 2.
  unsigned long otherTotal[2] = {0, 0};
};

CheckState& check() {
  static CheckState* s = new CheckState();  // lives until exit
  return *s;
}

// Asks for the main memory at each check unless a test has set its own range, which memorySet
// protects from being overwritten here.
void memoryRange(CheckState& s) {
  if (s.memorySet) return;
  s.base = static_cast<std::uint8_t*>(vesper::os::main_memory());
  s.size = vesper::os::main_memory_size();
}

// The checked memory holds the kit heaps, whose free blocks a sanitizer
// build poisons: there this file is built without the address checks and
// copies and compares the memory byte by byte rather than through the
// checked memcpy and memcmp.
void copyMemory(std::uint8_t* to, const std::uint8_t* from, std::size_t size) {
#if defined(QUISTAL_KIT_HEAP_POISON)
  // The volatile access keeps the compiler from turning the loop back into a memcpy call, which
  // the sanitizer would check.
  volatile std::uint8_t* out = to;
  for (std::size_t i = 0; i < size; ++i) out[i] = from[i];
#else
  std::memcpy(to, from, size);
#endif
}

// Reads a full page from both sides, so the caller must first make sure that kPage bytes are left.
bool samePage(const std::uint8_t* a, const std::uint8_t* b) {
#if defined(QUISTAL_KIT_HEAP_POISON)
  const volatile std::uint8_t* x = a;
  for (std::size_t i = 0; i < kPage; ++i) {
    if (x[i] != b[i]) return false;
  }
  return true;
#else
  return std::memcmp(a, b, kPage) == 0;
#endif
}

// Returns null when the memory size is zero or the allocation failed. The buffer is not cleared,
// so it must be filled with copyMemory before it is compared.
std::uint8_t* copyBuffer(CheckState& s) {
  if (!s.copyTried) {
    s.copyTried = true;
    if (s.size != 0) s.copy.reset(new (std::nothrow) std::uint8_t[s.size]);
  }
  return s.copy.get();
}

// The kit heap block holding the offset (its used-block signature within
// reach below it, and the block reaching over the offset), else its page.
Block blockAt(const CheckState& s, std::size_t at) {
  // The offsets are unsigned, so the limit is held at 0 instead of wrapping for offsets within
  // reach of the start.
  const std::size_t lowest = at > kHeaderReach ? at - kHeaderReach : 0;
  // Walks down in steps of 4 from the offset rounded down to 4. When a header no longer fits
  // before the end of memory, the loop does not start and the page is returned.
  for (std::size_t h = at & ~std::size_t{3}; h + sizeof(QKRExpHeap::CMemBlock) <= s.size;) {
    std::uint16_t magic;
    std::memcpy(&magic, s.base + h, sizeof(magic));
    if (magic == QKRExpHeap::kUsedMagic) {
      std::uint32_t size;
      std::memcpy(&size, s.base + h + 4, sizeof(size));
      const std::size_t data = h + sizeof(QKRExpHeap::CMemBlock);
      // The signature alone may be chance data or belong to a block that ends earlier. With data
      // at 0x1010 and size 0x20, offset 0x102f is accepted, while 0x1030 is not and the walk goes
      // on below.
      if (data + size > at && data + size <= s.size) {
        Block b;
        b.data = data;
        b.size = static_cast<int>(size);
        if (data + sizeof(void*) <= s.size) std::memcpy(&b.firstWord, s.base + data, sizeof(void*));
        return b;
      }
    }
    // h < 4 is tested first because h - 4 would wrap to a huge offset.
    if (h < 4 || h - 4 < lowest) break;
    h -= 4;
  }
  Block page;
  // Rounds down to the page start: 0x12345 gives 0x12000. The size keeps its default of -1.
  page.data = at & ~(kPage - 1);
  if (page.data + sizeof(void*) <= s.size) std::memcpy(&page.firstWord, s.base + page.data, sizeof(void*));
  return page;
}

// The whole run must lie inside one range. Ranges 90-120 and 120-150 together do not cover a run
// of 100-140.
bool covered(const std::vector<Range>& ranges, std::size_t begin, std::size_t end) {
  for (const Range& r : ranges) {
    if (r.begin <= begin && end <= r.end) return true;
  }
  return false;
}

// A single shared byte is enough, unlike covered. A run of 100-120 does not touch a range that
// begins at 120.
bool touches(const std::vector<Range>& ranges, std::size_t begin, std::size_t end) {
  for (const Range& r : ranges) {
    if (r.begin < end && begin < r.end) return true;
  }
  return false;
}

// Every run of changed bytes: differences joined until 32 equal bytes
// follow.
template <typename F>
void forEachRun(const std::uint8_t* was, const std::uint8_t* now, std::size_t size, F&& f) {
  std::size_t i = 0;
  while (i < size) {
    // Equal pages are skipped in one compare, but only from a page boundary and with a full page
    // left; other bytes are compared one at a time.
    if ((i & (kPage - 1)) == 0 && i + kPage <= size && samePage(was + i, now + i)) {
      i += kPage;
      continue;
    }
    if (was[i] == now[i]) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::size_t last = i;
    // last moves with each difference found, so the gap is measured from the newest one.
    // Differences at 100 and 132 make one run of 33 bytes; at 100 and 133 there are 32 equal bytes
    // between them and two runs result.
    for (std::size_t j = i + 1; j < size && j - last <= kJoinGap; ++j) {
      if (was[j] != now[j]) last = j;
    }
    f(start, last + 1 - start);
    i = last + 1;
  }
}

// Only the fourth byte of each changed 4-byte word differs.
bool onlyFourthBytes(const std::uint8_t* was, const std::uint8_t* now, std::size_t at, std::size_t length) {
  for (std::size_t i = at; i < at + length; ++i) {
    // Equal bytes inside a joined run do not matter. A difference at offset 7 passes, one at
    // offset 6 fails the whole run.
    if (was[i] != now[i] && (i & 3) != 3) return false;
  }
  return true;
}

// Ignores null, empty and outside addresses, so callers can pass a buffer's pointers unchecked. A
// range that runs past the end of the memory is cut there.
void addRange(std::vector<Range>& ranges, const CheckState& s, const void* address, std::size_t bytes) {
  const auto* p = static_cast<const std::uint8_t*>(address);
  if (p == nullptr || bytes == 0 || p < s.base || p >= s.base + s.size) return;
  const std::size_t begin = static_cast<std::size_t>(p - s.base);
  ranges.push_back({begin, std::min(begin + bytes, s.size)});
}

// What a frame may change because it is drawn: the matrix buffers' arrays
// and draw matrices of the captured models, and the particle manager's
// emitter data.
void registerRenderOnly(CheckState& s) {
  // Rebuilt before each frame, because the previous frame may have swapped the matrix pointers
  // that are followed below.
  s.renderOnly.clear();
  for (const ModelEntry& e : snapshot(true).models) {
    Q3DMtxBuffer* m = e.model->mMtxBuffer;
    if (m == nullptr) continue;
    const std::size_t draws = m->mLayout.drawMtxCount;
    addRange(s.renderOnly, s, m->mJointMtx, sizeof(Q3DMtx34) * e.joints);
    addRange(s.renderOnly, s, m->mEnvMtx, sizeof(Q3DMtx34) * e.envelopes);
    // A buffer without draw matrices of its own shares one empty slot
    // for every view: nothing of it to register.
    for (int k = 0; k < 2 && m->hasDrawMatrices(); ++k) {
      // The array of per-view pointers is registered apart from the matrices it points to: the
      // draw swaps the pointers as well as filling the matrices.
      if (m->mDrawMtx[k] != nullptr) addRange(s.renderOnly, s, m->mDrawMtx[k], sizeof(Q3DMtx34*) * m->mViewCount);
      if (m->mNrmMtx[k] != nullptr) addRange(s.renderOnly, s, m->mNrmMtx[k], sizeof(Q3DMtx33*) * m->mViewCount);
      for (std::uint32_t v = 0; v < m->mViewCount; ++v) {
        if (m->mDrawMtx[k] != nullptr) addRange(s.renderOnly, s, m->mDrawMtx[k][v], sizeof(Q3DMtx34) * draws);
        if (m->mNrmMtx[k] != nullptr) addRange(s.renderOnly, s, m->mNrmMtx[k][v], sizeof(Q3DMtx33) * draws);
      }
    }
  }
  if (ParticleMgr* mgr = ParticleMgr::sInstance; mgr != nullptr && mgr->mEmitterManager != nullptr) {
    QPAEmitterManager* emitters = mgr->mEmitterManager;
    addRange(s.renderOnly, s, emitters->mEmitterPool, sizeof(QPAEmitter) * emitters->mMaxEmitters);
    addRange(s.renderOnly, s, emitters->mWork, sizeof(QPAEmitterWork));
  }
}

std::string hexBytes(const std::uint8_t* p, std::size_t n) {
  std::string out;
  // Two hex digits, a space and the terminating zero.
  char cell[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(cell, sizeof(cell), "%02x ", p[i]);
    out += cell;
  }
  return out;
}

// The old bytes come from the copy and the new ones from live memory, so this must run before the
// copy is refreshed for the next stage.
void printWhere(std::FILE* out, const CheckState& s, const std::uint8_t* was, std::size_t at, std::size_t length,
                int stage, const Block& b) {
  std::fprintf(out, "qstl: present check: stage %d changed 0x%07zx +%zu (block 0x%07zx size %d +0x%zx, first word %p)\n",
               stage, at, length, b.data, b.size, at - b.data, b.firstWord);
  const std::size_t shown = std::min<std::size_t>(length, 16);
  std::fprintf(out, "qstl: present check:   was %s\n", hexBytes(was + at, shown).c_str());
  std::fprintf(out, "qstl: present check:   now %s\n", hexBytes(s.base + at, shown).c_str());
  // The search below reads through the checked memory word by word, so it is kept to the second
  // stage.
  if (stage != 2) return;
  if (at >= 64) {
    // Shows the 64 bytes before the run and the first 8 from its start, fewer when the memory ends
    // sooner.
    const std::size_t n = std::min<std::size_t>(72, s.size - (at - 64));
    std::fprintf(out, "qstl: present check:   context -0x40: %s\n", hexBytes(s.base + at - 64, n).c_str());
  }
  // Words that point just below the run, and words that hold the block.
  const auto runAddress = reinterpret_cast<std::uintptr_t>(s.base + at);
  const auto blockAddress = reinterpret_cast<std::uintptr_t>(s.base + b.data);
  int pointers = 0, references = 0;
  for (std::size_t w = 0; w + 8 <= s.size && (pointers < 6 || references < 3); w += 8) {
    std::uintptr_t value;
    std::memcpy(&value, s.base + w, sizeof(value));
    // value <= runAddress comes before the subtraction, which would wrap otherwise. For a run at
    // 0x5100 in a block at 0x5000, a word holding 0x50f0 is printed as -0x10, and 0x4ff0 is
    // refused because it lies before the block.
    if (pointers < 6 && value <= runAddress && runAddress - value <= 1024 && value >= blockAddress) {
      const Block from = blockAt(s, w);
      std::fprintf(out,
                   "qstl: present check:   pointer to -0x%zx from 0x%07zx (block size %d +0x%zx, first word %p)\n",
                   static_cast<std::size_t>(runAddress - value), w, from.size, w - from.data, from.firstWord);
      ++pointers;
    }
    // Left out for pages, whose start is not the start of an object. A word holding the block's
    // address can be printed by both tests when the run is within 1024 bytes of it.
    if (references < 3 && b.size >= 0 && value == blockAddress) {
      const Block from = blockAt(s, w);
      std::fprintf(out, "qstl: present check:   referenced from 0x%07zx (block size %d +0x%zx, first word %p)\n", w,
                   from.size, w - from.data, from.firstWord);
      ++references;
    }
  }
}

// ranges is the sum of renderOnly and other, since volatile runs are not counted at all; bytes
// covers the other runs only.
struct StageCount {
  int ranges = 0;
  int renderOnly = 0;
  int other = 0;
  std::size_t bytes = 0;
};

void tally(CheckState& s, int stage, const Block& b, std::size_t at, std::size_t length) {
  const std::size_t offset = at - b.data;
  for (Kind& k : s.kinds) {
    if (k.stage == stage && k.blockSize == b.size && k.offset == offset && k.firstWord == b.firstWord) {
      ++k.count;
      k.bytes += length;
      return;
    }
  }
  if (s.kinds.size() < kMaxKinds) s.kinds.push_back({stage, 1, length, b.size, offset, b.firstWord});
}

StageCount compareStage(CheckState& s, int stage, const std::uint8_t* was, int detail, std::FILE* out) {
  StageCount c;
  int printed = 0;
  // No block can have this offset, so the first other run is never taken for a repeat.
  std::size_t lastBlock = static_cast<std::size_t>(-1);
  forEachRun(was, s.base, s.size, [&](std::size_t at, std::size_t length) {
    // Any overlap with a volatile range drops the run, as the change can't be pinned on the frame.
    if (touches(s.volatileRanges, at, at + length)) return;
    ++c.ranges;
    // A render-only range has to hold the entire run; one that spills over its edge counts as
    // other.
    if (covered(s.renderOnly, at, at + length) || onlyFourthBytes(was, s.base, at, length)) {
      ++c.renderOnly;
      return;
    }
    ++c.other;
    c.bytes += length;
    const Block b = blockAt(s, at);
    tally(s, stage, b, at, length);
    // Runs arrive in rising order, so comparing with the previous block alone keeps several runs
    // in one block from filling the output.
    if (detail >= 2 && printed < kMaxPrinted && b.data != lastBlock) {
      printWhere(out, s, was, at, length, stage, b);
      ++printed;
    }
    lastBlock = b.data;
  });
  return c;
}

}  // namespace

// Starts from an empty state, so the copy is allocated anew in the new size and the totals begin
// at zero. A null base makes the next check return to the console's main memory. The memory must
// outlive the checks that use it.
void setCheckMemoryForTest(void* base, std::size_t size) {
  CheckState& s = check();
  s = CheckState();
  s.base = static_cast<std::uint8_t*>(base);
  s.size = size;
  s.memorySet = base != nullptr;
}

void runCheck(int detail, const std::function<void()>& drawFrame, std::FILE* out) {
  CheckState& s = check();
  memoryRange(s);
  ++s.checks;
  std::uint8_t* copy = copyBuffer(s);
  // Without a copy or a memory both frames are still drawn and the globals still checked; the
  // stage counts then stay zero.
  const bool compare = copy != nullptr && s.base != nullptr;
  // The three globals before anything is drawn.
  const float deltaTime = sys != nullptr ? sys->mDeltaTime : 0.0f;
  const std::uint8_t viewCalc = SysShape::Model::sViewCalcMode;
  const Q3DSys savedSys = q3dSys;
  s.volatileRanges.clear();
  if (compare) copyMemory(copy, s.base, s.size);
  // Stage 0: what changes while the game thread is away.
  qstl::os::leave_for_host_work();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  qstl::os::return_from_host_work();
  if (compare) {
    forEachRun(copy, s.base, s.size, [&](std::size_t at, std::size_t length) {
      if (s.volatileRanges.size() >= kMaxVolatile) return;
      const Block b = blockAt(s, at);
      // The whole block is marked, header included, even if one byte changed: its other fields may
      // change during the frames instead.
      const std::size_t begin = b.size >= 0 ? b.data - sizeof(QKRExpHeap::CMemBlock) : b.data;
      const std::size_t end = b.size >= 0 ? b.data + static_cast<std::size_t>(b.size) : b.data + kPage;
      // A joined run can reach past the block it starts in, so the larger end is used.
      s.volatileRanges.push_back({begin, std::max(end, at + length)});
    });
  }
  StageCount stages[2];
  // Keeps other threads from changing memory between the copy and the compare, where it would be
  // counted as the frame's doing.
  const std::uint8_t level = qstl::os::disable_interrupts();
  for (int stage = 1; stage <= 2; ++stage) {
    if (compare) {
      registerRenderOnly(s);
      // A new copy for each stage, so stage 2 shows only what the second frame changed and not
      // what the first one left behind.
      copyMemory(copy, s.base, s.size);
    }
    drawFrame();
    if (compare) stages[stage - 1] = compareStage(s, stage, copy, detail, out);
  }
  qstl::os::restore_interrupts(level);
  int globals = 0;
  // Compares bits, not values: an unchanged NaN counts as equal, and a change from 0.0 to -0.0 is
  // noticed.
  if (sys != nullptr && std::memcmp(&sys->mDeltaTime, &deltaTime, sizeof(deltaTime)) != 0) {
    std::fprintf(out, "qstl: present check: sys->mDeltaTime changed\n");
    ++globals;
  }
  if (SysShape::Model::sViewCalcMode != viewCalc) {
    std::fprintf(out, "qstl: present check: SysShape::Model::viewCalcMode changed\n");
    ++globals;
  }
  if (std::memcmp(static_cast<const void*>(&q3dSys), static_cast<const void*>(&savedSys), sizeof(Q3DSys)) != 0) {
    std::fprintf(out, "qstl: present check: q3dSys changed\n");
    ++globals;
  }
  s.otherTotal[0] += static_cast<unsigned long>(stages[0].other);
  s.otherTotal[1] += static_cast<unsigned long>(stages[1].other);
  // Counts the check once, however many runs or globals were at fault.
  if (stages[0].other != 0 || stages[1].other != 0 || globals != 0) ++s.badChecks;
  if (s.checks % 30 == 0) {
    std::fprintf(out, "qstl: present check: kinds after %lu checks (stage, count, bytes, block size, offset, first word):\n",
                 s.checks);
    for (const Kind& k : s.kinds) {
      // Kinds seen a single time are left out, so the list shows what recurs.
      if (k.count < 2) continue;
      std::fprintf(out, "qstl: present check:   %d %5lu %7zu  size %8d +0x%-6zx %p\n", k.stage, k.count, k.bytes,
                   k.blockSize, k.offset, k.firstWord);
    }
  }
  const Counters& counters = lastCounters();
  std::fprintf(out,
               "qstl: present check %lu: stage 1 %d ranges (%d render-only, %d other, %zu bytes); stage 2 %d ranges "
               "(%d render-only, %d other, %zu bytes); %d globals; %zu models, %d lerped, %d direct; bad runs %lu, "
               "other ranges so far %lu / %lu\n",
               s.checks, stages[0].ranges, stages[0].renderOnly, stages[0].other, stages[0].bytes, stages[1].ranges,
               stages[1].renderOnly, stages[1].other, stages[1].bytes, globals, snapshot(true).models.size(),
               counters.lerped, counters.direct, s.badChecks, s.otherTotal[0], s.otherTotal[1]);
}

}  // namespace SmoothPresent
