// File: Quarto/Q3D/Q3DModelCheck.h
//
// The model loader's check of a converted model or material-table image:
// every count, offset and index the loader and the material factories
// will read must land inside its block and table, and the hierarchy
// script must form a tree. Private to the kit's 3D module.
#pragma once

#include <cstdint>

struct Q3DModelCheck {
  enum Version : std::uint8_t { kV26, kV21 };
  enum Kind : std::uint8_t { kBlockModel, kDisplayListModel, kMaterialTable };

  Version version;
  Kind kind;
  std::uint32_t flags;

  // True when the image may be loaded; else `error` holds the reason.
  bool run(const std::uint8_t* image, std::uint32_t size, char* error,
           std::uint32_t errorSize) const;
};

// Block tags as host-order values of a converted image.
constexpr std::uint32_t Q3DBlockTag(const char (&t)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[3]));
}
