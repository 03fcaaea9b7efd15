// Stereo output a test captured from an audio device: the two channels as
// 16-bit samples at 32 kHz, and a WAV writer that puts them in the build
// folder's test-artifacts for a person to listen to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct Stereo {
  std::vector<std::int16_t> left;
  std::vector<std::int16_t> right;
};

// Writes `s` as a 16-bit stereo 32 kHz WAV file `name` into
// <build>/test-artifacts (the folder above the test binary's); false when
// the file cannot be written.
bool write_wav_artifact(const std::string& name, const Stereo& s);

}  // namespace test_support
