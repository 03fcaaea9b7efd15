// Fuzz target: the field vertex colours' walk of a model's draw lists.
// The input gives the array sizes, one shape's vertex descriptor and its
// draw lists (hostile opcodes, vertex counts, index types and sizes);
// indices past the arrays and vertices past a list's end are refused, so
// nothing reads or writes outside the arrays, and the light points and
// the per-frame fade stay within them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/FieldVtxColorMgr.h"
#include "fuzz/game_input_heap.h"

namespace {

class FuzzModel : public Game::FieldVtxModel {
 public:
  int getPositionCount() override { return static_cast<int>(positions.size()); }
  Vector3f getPosition(int index) override { return positions.at(static_cast<std::size_t>(index)); }
  int getColourCount() override { return static_cast<int>(colours.size() / 4); }
  std::uint8_t* getColour(int index) override { return &colours.at(4 * static_cast<std::size_t>(index)); }
  int getShapeCount() override { return static_cast<int>(lists.empty() ? 0 : 1); }
  int getVtxDesc(int, std::uint32_t pairs[][2], int max) override {
    int n = 0;
    for (; n < max && n < static_cast<int>(desc.size()); ++n) {
      pairs[n][0] = desc[static_cast<std::size_t>(n)].first;
      pairs[n][1] = desc[static_cast<std::size_t>(n)].second;
    }
    return n;
  }
  int getListCount(int) override { return static_cast<int>(lists.size()); }
  const std::uint8_t* getList(int, int list, std::uint32_t& size) override {
    const auto& l = lists.at(static_cast<std::size_t>(list));
    size = static_cast<std::uint32_t>(l.size());
    return l.data();
  }
  std::vector<Vector3f> positions;
  std::vector<std::uint8_t> colours;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> desc;
  std::vector<std::vector<std::uint8_t>> lists;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  fuzz_kit::InputHeap input(1u << 20);
  {
    FuzzModel model;
    const int positions = data[0] % 64;
    const int colours = data[1] % 64;
    const int pairs = data[2] % 8;
    std::size_t at = 3;
    for (int i = 0; i < positions; ++i) model.positions.push_back(Vector3f(10.0f * i, 0.0f, 5.0f * (i % 7)));
    for (int i = 0; i < 4 * colours; ++i) model.colours.push_back(static_cast<std::uint8_t>(i * 37));
    for (int i = 0; i < pairs && at + 1 < size; ++i, at += 2) model.desc.push_back({data[at] % 16, data[at + 1] % 5});
    // The rest: lists split at every 0xFF byte.
    model.lists.emplace_back();
    for (; at < size; ++at) {
      if (data[at] == 0xFF && model.lists.size() < 4) {
        model.lists.emplace_back();
        continue;
      }
      model.lists.back().push_back(data[at]);
    }
    auto* mgr = new Game::FieldVtxColorMgr(&model);
    if (mgr->mEntryCount > positions) std::abort();
    mgr->addLightPoint(Vector3f(40.0f, 0.0f, 10.0f), 60.0f, 1.0f);
    mgr->addLightPoint(Vector3f(0.0f, 0.0f, 0.0f), 25.0f, 0.0f);
    mgr->refreshAll();
    for (int i = 0; i < 4; ++i) mgr->calcColours(model.colours.data(), colours);
    delete mgr;
  }
  return 0;
}
