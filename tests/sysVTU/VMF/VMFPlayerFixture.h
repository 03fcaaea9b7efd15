// File: tests/sysVTU/VMF/VMFPlayerFixture.h
//
// The movie player on the headless kit harness with fake edges: a fake
// disc file (the player's disc operations replaced; reads can be made to
// fail or to be slow at a chosen offset), a fake retrace driver (one
// retrace counted and delivered at the test thread's next safe point) and
// a fake mixer (the registered mix callback pulled for one 560-frame
// block).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Quarto/QAS/QASDriver.h"
#include "Quarto/harness/KitHarness.h"
#include "TSM/CreaturePrm.h"
#include "qstl/audio/output.h"
#include "qstl/os/retrace.h"
#include "qstl/os/thread.h"
#include "support/vmf_writer.h"
#include "sysVTU/VMFPlayer.h"
#include "vesper/dvd/dvd.h"
#include "vesper/vi/vi.h"

namespace vmf_test {

using test_support::Bytes;

struct FakeDisc {
  std::map<std::string, Bytes> files;
  const Bytes* current = nullptr;
  int opens = 0;
  int cancels = 0;
  int reads = 0;
  // A read that starts at this offset returns `failResult` (or, when
  // `failResult` is -2, one byte short) instead.
  std::int64_t failAt = -1;
  std::int32_t failResult = -1;
  // A read that starts at this offset first waits this long on the host,
  // leaving the processor to the other threads, as a slow disc does.
  std::int64_t slowAt = -1;
  int slowMs = 0;

  static FakeDisc*& instance() {
    static FakeDisc* disc = nullptr;
    return disc;
  }
  void install() {
    instance() = this;
    VMFPlayerDisc& ops = VMFPlayerDiscOps();
    ops.open = [](const char* path, vesper::dvd::FileInfo* file) {
      FakeDisc& d = *instance();
      auto it = d.files.find(path);
      if (it == d.files.end()) return false;
      std::memset(file, 0, sizeof *file);
      file->length = static_cast<std::uint32_t>(it->second.size());
      d.current = &it->second;
      ++d.opens;
      return true;
    };
    ops.read = [](vesper::dvd::FileInfo*, void* address, std::uint32_t length, std::uint32_t offset,
                  std::int32_t priority) -> std::int32_t {
      FakeDisc& d = *instance();
      EXPECT_EQ(priority, 2);
      ++d.reads;
      if (static_cast<std::int64_t>(offset) == d.slowAt) {
        qstl::os::leave_for_host_work();
        std::this_thread::sleep_for(std::chrono::milliseconds(d.slowMs));
        qstl::os::return_from_host_work();
      }
      if (d.current == nullptr) return -1;
      if (static_cast<std::int64_t>(offset) == d.failAt) {
        if (d.failResult != -2) return d.failResult;
        length -= 1;
      }
      if (offset >= d.current->size()) return 0;
      const std::uint32_t n = std::min<std::uint32_t>(length, static_cast<std::uint32_t>(d.current->size() - offset));
      std::memcpy(address, d.current->data() + offset, n);
      return static_cast<std::int32_t>(n);
    };
    ops.cancel = [](vesper::dvd::FileInfo*) {
      ++instance()->cancels;
      instance()->current = nullptr;
      return true;
    };
    ops.cancelAsync = [](vesper::dvd::FileInfo*) { return true; };
  }
};

class PlayerTest : public kit_test::KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    disc_.install();
    qstl::audio::ai_set_dsp_sample_rate(0);
    // No movie's audio record yet: a game movie played by an earlier test
    // (the title's demos) leaves its own gain selected.
    TSM::CreaturePrm::clearMovieAudio();
    ASSERT_EQ(VMFPlayerInit(), 1);
  }
  void TearDown() override {
    VMFPlayerStop();
    VMFPlayerClose();
    VMFPlayerShutdown();
    VMFPlayerRestoreDiscOps();
    TSM::CreaturePrm::clearMovieAudio();
    KitTest::TearDown();
  }

  // Writes the movie as "/vmf/test.vmf", opens it and gives it a work area.
  bool open(const test_support::VmfMovieSpec& spec, bool inMemory = false, test_support::VmfLayout* layout = nullptr) {
    disc_.files["/vmf/test.vmf"] = test_support::write_vmf(spec, layout);
    if (VMFPlayerOpen("/vmf/test.vmf", inMemory ? 1 : 0) != 1) return false;
    work_.assign(VMFPlayerGetWorkSize() + 32, 0);
    auto* aligned = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(work_.data()) + 31) & ~std::uintptr_t{31});
    return VMFPlayerSetWorkArea(aligned) == 1;
  }

  // One display retrace, delivered to the player's handler.
 public:
  static void retrace() {
    kit_test::KitHarness::countRetrace();
    qstl::os::get_retrace_count();
  }

 protected:
  // One output block pulled from the mix callback: 560 stereo frames, or
  // empty when the callback gives nothing.
  static std::vector<std::int16_t> mix() {
    QASDriver::MixHook hook = QASDriver::getMixHook();
    if (hook == nullptr) return {};
    const std::int16_t* out = hook(2 * 560);
    if (out == nullptr) return {};
    return std::vector<std::int16_t>(out, out + 2 * 560);
  }

  FakeDisc disc_;
  std::vector<std::uint8_t> work_;
};

// Small pictures whose frames can be told apart.
inline test_support::VmfMovieSpec movie(int frames, std::uint32_t samplesPerFrame = 0, float rate = 30.0f) {
  test_support::VmfMovieSpec spec;
  spec.width = 32;
  spec.height = 16;
  spec.frameRate = rate;
  for (int i = 0; i < frames; ++i) {
    spec.pictures.push_back(test_support::encode_vmf_picture(test_support::gradient_picture(32, 16, i * 20), 75));
    if (samplesPerFrame != 0)
      spec.audio.push_back({test_support::steady_audio_block(samplesPerFrame, static_cast<std::int16_t>(1000 + i))});
  }
  return spec;
}

inline vesper::vi::VideoMode frameBuffer(std::uint16_t width = 640, std::uint16_t height = 480) {
  vesper::vi::VideoMode mode{};
  mode.fb_width = width;
  mode.efb_height = height;
  mode.xfb_height = height;
  return mode;
}

}  // namespace vmf_test
