// File: tests/Quarto/Q3D/Q3DTestDL.h
//
// A test-owned display list made current for the code under test, and a
// hex formatter for golden-byte comparisons.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vesper/vd/vd.h"

namespace q3d_test {

class CaptureDL {
 public:
  explicit CaptureDL(std::uint32_t capacity = 4096) : mBytes(capacity) {
    vesper::vd::init_vdl_obj(&mDL, mBytes.data(), capacity);
    vesper::vd::current_dl = &mDL;
  }
  ~CaptureDL() { vesper::vd::current_dl = nullptr; }
  CaptureDL(const CaptureDL&) = delete;
  CaptureDL& operator=(const CaptureDL&) = delete;

  std::uint32_t size() const { return static_cast<std::uint32_t>(mDL.cursor - mDL.start); }
  std::vector<std::uint8_t> bytes() const {
    return std::vector<std::uint8_t>(mDL.start, mDL.cursor);
  }
  // Space-separated upper-case hex of what was written.
  std::string hex() const {
    std::string out;
    char b[4];
    for (std::uint8_t* p = mDL.start; p < mDL.cursor; ++p) {
      std::snprintf(b, sizeof(b), p == mDL.start ? "%02X" : " %02X", *p);
      out += b;
    }
    return out;
  }
  void clear() { mDL.cursor = mDL.start; }

 private:
  std::vector<std::uint8_t> mBytes;
  VDLObj mDL{};
};

}  // namespace q3d_test
