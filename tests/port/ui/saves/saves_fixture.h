// Shared pieces of the saves tests: VTI images built byte by byte, a
// scratch data folder with card A's storage inside it, stand-ins for the
// file dialogs, and a clock that names backups in order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qstl/ui/saves.h"
#include "qstl/ui/saves_testing.h"
#include "support/scratch_dir.h"

namespace qstl::ui::test {

using Bytes = std::vector<uint8_t>;

struct VtiSpec {
  std::string game = "ZTKE";
  std::string maker = "99";
  std::string name = "Tufflet2_SaveData";
  uint16_t blocks = 1;
  uint8_t fill = 0;  // data byte i is (fill + i) & 0xFF
  uint32_t modified = 0;
  uint32_t comment_address = 0xFFFFFFFFu;
  std::string comment = {};
  std::string comment2 = {};
};

inline void put_be32(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 24);
  b[at + 1] = static_cast<uint8_t>(v >> 16);
  b[at + 2] = static_cast<uint8_t>(v >> 8);
  b[at + 3] = static_cast<uint8_t>(v);
}

// The 64-byte entry and the blocks, laid out with the test's own code.
inline Bytes make_vti(const VtiSpec& spec) {
  Bytes b(64 + 8192u * spec.blocks, 0);
  for (size_t i = 0; i < spec.game.size() && i < 4; ++i) b[i] = static_cast<uint8_t>(spec.game[i]);
  for (size_t i = 0; i < spec.maker.size() && i < 2; ++i) b[4 + i] = static_cast<uint8_t>(spec.maker[i]);
  b[6] = 0xFF;
  for (size_t i = 0; i < spec.name.size() && i < 32; ++i) b[8 + i] = static_cast<uint8_t>(spec.name[i]);
  put_be32(b, 40, spec.modified);
  b[56] = static_cast<uint8_t>(spec.blocks >> 8);
  b[57] = static_cast<uint8_t>(spec.blocks);
  put_be32(b, 60, spec.comment_address);
  for (size_t i = 64; i < b.size(); ++i) b[i] = static_cast<uint8_t>(spec.fill + (i - 64));
  if (spec.comment_address != 0xFFFFFFFFu && 64ull + spec.comment_address + 64 <= b.size()) {
    const size_t at = 64 + spec.comment_address;
    std::fill(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + 64), 0);
    for (size_t i = 0; i < spec.comment.size() && i < 32; ++i) b[at + i] = static_cast<uint8_t>(spec.comment[i]);
    for (size_t i = 0; i < spec.comment2.size() && i < 32; ++i) b[at + 32 + i] = static_cast<uint8_t>(spec.comment2[i]);
  }
  return b;
}

inline Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Names of the entries of a folder, sorted; empty when it is missing.
inline std::vector<std::string> entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A scratch data folder ("data") and card A's VTI folder ("data/card");
// backups are named "2024-03-05_0903NN" with NN counting up from 10, or by
// `stamp` while it is set.
class SavesScratch {
 public:
  SavesScratch() : dir_("saves") {
    saves_testing::set_data_folder(data());
    use_folder();
    saves_testing::set_timestamp([this] {
      if (!stamp.empty()) return stamp;
      return "2024-03-05_0903" + std::to_string(next_second_++);
    });
  }
  ~SavesScratch() {
    saves_testing::set_data_folder(std::nullopt);
    saves_testing::set_storage(std::nullopt);
    saves_testing::set_timestamp({});
    saves_testing::set_fault({});
    saves_testing::set_dialogs(std::nullopt);
  }
  std::filesystem::path data() const { return dir_ / "data"; }
  std::filesystem::path card() const { return dir_ / "data" / "card"; }
  std::filesystem::path image() const { return dir_ / "data" / "cards" / "MemoryCardA.USA.raw"; }
  std::filesystem::path backups() const { return data() / "backups"; }
  std::filesystem::path root() const { return dir_.path(); }
  void use_folder(bool live = false) { saves_testing::set_storage(Storage{Storage::kVtiFolder, card(), live}); }
  void use_image() { saves_testing::set_storage(Storage{Storage::kCardImage, image(), false}); }
  // A save file in the VTI folder under its canonical name.
  std::filesystem::path put_save(const VtiSpec& spec) {
    const Bytes bytes = make_vti(spec);
    const std::filesystem::path path = card() / (spec.maker + "-" + spec.game + "-" + spec.name + ".vti");
    write_bytes(path, bytes);
    return path;
  }

  std::string stamp;

 private:
  test_support::ScratchDir dir_;
  int next_second_ = 10;
};

}  // namespace qstl::ui::test

#include "port/ui/ui_fixture.h"
#include "qstl/ui/window.h"

namespace qstl::ui::test {

// A headless UI with the scratch saves, fake file dialogs and readers of
// the modal on top.
class SavesUi : public HeadlessUi {
 protected:
  void SetUp() override {
    HeadlessUi::SetUp();
    scratch_ = std::make_unique<SavesScratch>();
    saves_testing::Dialogs dialogs;
    dialogs.open = [this](skellan::fs::DialogOptions options, skellan::file_select::Callback callback) {
      open_options_.push_back(std::move(options));
      pending_ = std::move(callback);
    };
    dialogs.export_file = [this](skellan::file_select::ExportOptions options, skellan::file_select::Callback callback) {
      export_options_.push_back(std::move(options));
      pending_ = std::move(callback);
    };
    dialogs.is_open = [this] { return static_cast<bool>(pending_); };
    saves_testing::set_dialogs(std::move(dialogs));
  }
  void TearDown() override {
    scratch_.reset();
    HeadlessUi::TearDown();
  }
  // Answers the open dialog.
  void answer(skellan::file_select::Outcome outcome, std::vector<std::string> paths = {}) {
    ASSERT_TRUE(pending_);
    auto callback = std::move(pending_);
    pending_ = nullptr;
    callback(skellan::file_select::Result{outcome, std::move(paths), {}});
    frame();
  }
  Modal* top_modal() const { return dynamic_cast<Modal*>(top_interactive_document()); }
  static Rml::Element* first(Document* document, const std::string& tag) {
    if (document == nullptr) return nullptr;
    std::vector<Rml::Element*> found;
    document->document()->GetElementsByTagName(found, tag);
    return found.empty() ? nullptr : found.front();
  }
  std::string modal_title() const { return text_of(first(top_modal(), "modal-title")); }
  std::string modal_text() const { return text_of(first(top_modal(), "modal-body")); }
  bool modal_warns() const { return top_modal() != nullptr && top_modal()->window_element()->IsClassSet("warning"); }
  // Presses the top modal's action with that label.
  void press_modal(const std::string& label) {
    Modal* modal = top_modal();
    ASSERT_NE(modal, nullptr);
    for (ControlledButton* button : modal->action_buttons()) {
      if (button->label() == label) {
        button->press();
        frame();
        return;
      }
    }
    FAIL() << "no action " << label;
  }

  std::unique_ptr<SavesScratch> scratch_;
  std::vector<skellan::fs::DialogOptions> open_options_;
  std::vector<skellan::file_select::ExportOptions> export_options_;
  skellan::file_select::Callback pending_;
};

}  // namespace qstl::ui::test
