// A running command FIFO with the VX interface initialised, on top of the
// decoding fixture: tests call VX functions, read back the bytes they
// appended, and publish to see them decoded on the processor thread.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fifo/decode_fixture.h"
#include "vesper/vx/shadow.h"
#include "vx/fifo/fifo.h"
#include "vx/fifo/stream_builder.h"

namespace vesper::vx::test {

class VxApiTest : public DecodeTest {
 protected:
  void SetUp() override {
    DecodeTest::SetUp();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fifo::init();
    init(nullptr, 0);
  }
  void TearDown() override {
    fifo::end_frame();
    fifo::shutdown();
    DecodeTest::TearDown();
  }

  // The unpublished bytes of the FIFO.
  static std::vector<uint8_t> written() {
    const uint8_t* p = fifo::buffer_data();
    return std::vector<uint8_t>(p, p + fifo::write_position());
  }
  // The unpublished bytes, which are then dropped.
  static std::vector<uint8_t> take() {
    std::vector<uint8_t> b = written();
    fifo::clear_buffer();
    return b;
  }
  // Flushes the default state's dirty groups and forgets every byte so
  // far, so that a test sees only its own writes.
  static void start_clean() {
    flush();
    fifo::clear_buffer();
  }
  // Decodes everything written so far on the processor thread.
  static void decode() { fifo::publish(); }
};

// Runs a call with the log going to standard error, where death tests
// look for fatal messages.
template <typename F>
void uncaptured(F&& call) {
  set_log_callback(nullptr);
  call();
}

}  // namespace vesper::vx::test
