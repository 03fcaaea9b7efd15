// File: tests/plugProjectArvellU/VtxModelDouble.h
//
// A model's vertex data written by hand for the field vertex colours: a
// position array, colour array 0, and shapes with a vertex descriptor and
// draw lists of big-endian bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/FieldVtxColorMgr.h"

namespace vtx_test {

struct Shape {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> desc;
  std::vector<std::vector<std::uint8_t>> lists;
};

class ModelDouble : public Game::FieldVtxModel {
 public:
  int getPositionCount() override { return static_cast<int>(positions.size()); }
  Vector3f getPosition(int index) override { return positions[static_cast<std::size_t>(index)]; }
  int getColourCount() override { return static_cast<int>(colours.size() / 4); }
  std::uint8_t* getColour(int index) override { return &colours[4 * static_cast<std::size_t>(index)]; }
  int getShapeCount() override { return static_cast<int>(shapes.size()); }
  int getVtxDesc(int shape, std::uint32_t pairs[][2], int max) override {
    int n = 0;
    for (const auto& p : shapes[static_cast<std::size_t>(shape)].desc) {
      if (n >= max) break;
      pairs[n][0] = p.first;
      pairs[n][1] = p.second;
      ++n;
    }
    return n;
  }
  int getListCount(int shape) override { return static_cast<int>(shapes[static_cast<std::size_t>(shape)].lists.size()); }
  const std::uint8_t* getList(int shape, int list, std::uint32_t& size) override {
    const auto& l = shapes[static_cast<std::size_t>(shape)].lists[static_cast<std::size_t>(list)];
    size = static_cast<std::uint32_t>(l.size());
    return l.data();
  }

  std::vector<Vector3f> positions;
  std::vector<std::uint8_t> colours;
  std::vector<Shape> shapes;
};

// A draw command: the opcode, the big-endian count, then per vertex the
// given big-endian 16-bit values.
inline void command(std::vector<std::uint8_t>& list, std::uint8_t op,
                    const std::vector<std::vector<std::uint16_t>>& vertices) {
  list.push_back(op);
  list.push_back(static_cast<std::uint8_t>(vertices.size() >> 8));
  list.push_back(static_cast<std::uint8_t>(vertices.size()));
  for (const auto& v : vertices) {
    for (std::uint16_t value : v) {
      list.push_back(static_cast<std::uint8_t>(value >> 8));
      list.push_back(static_cast<std::uint8_t>(value));
    }
  }
}

}  // namespace vtx_test
