// Test helper: a function-value resource written by the test writer and
// parsed into a control that owns its objects.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Quarto/QStudio/QStudioFvb.h"
#include "support/studio_writers.h"

namespace studio_test {

class ParsedFvb {
 public:
  ParsedFvb() { control.setFactory(&factory); }
  ~ParsedFvb() { control.destroyObjects(); }

  // Parses one more resource into the control; the bytes are kept.
  bool parse(const std::vector<std::uint8_t>& file, std::uint32_t flags = 0) {
    files_.emplace_back((file.size() + 3) / 4 + 1);
    std::memcpy(files_.back().data(), file.data(), file.size());
    return parser.parse(reinterpret_cast<std::uint8_t*>(files_.back().data()),
                        static_cast<std::uint32_t>(file.size()), flags);
  }
  bool parse(const std::vector<test_support::FvbBlock>& blocks, std::uint32_t flags = 0) {
    return parse(test_support::write_fvb(blocks), flags);
  }
  QStudio::TFunctionValue* value(const std::string& id) {
    QStudio::fvb::TObject* o = control.findObject(id.data(), static_cast<std::uint32_t>(id.size()));
    return o != nullptr ? o->getFunctionValue() : nullptr;
  }

  QStudio::fvb::TFactory factory;
  QStudio::fvb::TControl control;
  QStudio::fvb::TParse parser{&control};

 private:
  std::vector<std::vector<std::uint32_t>> files_;  // 4-aligned copies
};

}  // namespace studio_test
