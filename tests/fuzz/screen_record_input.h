// File: tests/fuzz/screen_record_input.h
//
// What the fuzz targets that feed a display record into a 2D screen share:
// big-endian values read from the input (0 past its end), a sound system
// that plays nothing, a scene that only hands the record to the screen,
// and the small disc the screen's archives are read from (written once per
// process, removed at exit).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Delvane/DispMembers.h"
#include "Screen/screenScene.h"
#include "TSSystem/SysIF.h"
#include "support/disc_image_builder.h"
#include "support/scratch_dir.h"
#include "vesper/dvd/dvd.h"

namespace screen_fuzz {

inline std::uint8_t at(const std::uint8_t* data, std::size_t size, std::size_t i) { return i < size ? data[i] : 0; }

inline std::int32_t word(const std::uint8_t* data, std::size_t size, std::size_t i) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(at(data, size, i)) << 24 |
                                   static_cast<std::uint32_t>(at(data, size, i + 1)) << 16 |
                                   static_cast<std::uint32_t>(at(data, size, i + 2)) << 8 | at(data, size, i + 3));
}

// The screen's sounds go to a sound system whose kit never starts.
class SilentSound : public TSSystem::SysIF {
 public:
  SilentSound() { sInstance = this; }
  QAISound* playSystemSe(std::uint32_t, std::uint32_t) override { return nullptr; }
};

// A Delvane scene of the given type handing `member` to its screen.
class RecordScene : public Screen::SceneBase {
 public:
  RecordScene(cw::Screen::DispMemberBase* member, std::uint32_t type, std::uint32_t memberId)
      : mType(type), mMemberId(memberId) {
    mDispMember = member;
  }
  std::uint32_t getSceneType() const override { return mType; }
  std::uint32_t getOwnerID() const override { return Delvane::kOwnerDL; }
  std::uint32_t getMemberID() const override { return mMemberId; }
  const char* getResName() const override { return ""; }
  void doCreateObj(QKRArchive*) override {}

 private:
  std::uint32_t mType;
  std::uint32_t mMemberId;
};

// The disc holding `files`, written under the target's name and put into
// the drive once per process.
template <typename Files>
bool openDisc(const char* target, Files&& files) {
  static const std::string path = [&] {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99");
    for (auto& [name, bytes] : files()) builder.add_file(name, std::move(bytes));
    const std::string p =
        (std::filesystem::temp_directory_path() / (std::string(target) + "." + std::to_string(getpid()) + ".iso"))
            .string();
    test_support::write_file(p, builder.build());
    test_support::ScratchDir::remove_at_exit(p);
    return p;
  }();
  return vesper::dvd::is_disc_ready() || vesper::dvd::initialize(path.c_str());
}

}  // namespace screen_fuzz
