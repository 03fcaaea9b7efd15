// Seeded random VX pipeline keys that the generator accepts: every field
// drawn from the ranges the decoded state can hold, entries beyond the
// counts left at their defaults, then filtered through the record and
// shader checks. Shared by the generator's unit tests and the compile
// corpus on the GPU.
#pragma once

#include <cstdint>
#include <random>

#include "gfx/pipeline/vx_config.h"
#include "gfx/shader/generate_shader.h"

namespace vesper::test {

// Draws random pipeline keys and hands out those that pass both the pipeline check and the shader
// check. next() repeats draft() until one passes, and draft() works in dependent order: vertex
// attributes come first, because which normal, colours and texture coordinates exist limits the
// later texture generators and steers the colour channels. All draws share one random engine, so
// adding, removing or reordering a draw shifts the keys that follow for the same seed.
class ConfigCorpus {
 public:
  explicit ConfigCorpus(uint32_t seed) : rng_(seed) {}

  // The next accepted key; `rejected` counts the drafts the checks refused.
  vx::PipelineConfig next() {
    // There is no limit on attempts, so a change that makes the checks refuse every draft would
    // hang here instead of failing.
    for (;;) {
      vx::PipelineConfig c = draft();
      if (vx::check_pipeline_config(c).empty() && gfx::shader::check_shader_config(c.shader).empty()) return c;
      ++rejected;
    }
  }
  uint32_t rejected = 0;

 private:
  // Returns 0 to n - 1. n must be at least 1, because n - 1 would wrap for 0 and open the full
  // 32-bit range.
  uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng_); }
  bool chance(uint32_t percent) { return pick(100) < percent; }

  // Places one attribute at the running offset and then moves the offset on. Direct data advances
  // by its size, indexed data by its index bytes: one for type 2, two for type 3, and three times
  // that with nbt3, so type 3 with nbt3 takes 6 bytes.
  void attr(vx::ShaderConfig& s, uint32_t a, uint32_t type, uint32_t count, uint32_t comp, uint32_t& offset,
            uint32_t size, bool nbt3 = false) {
    vx::VertexAttrDesc& d = s.vertexAttrs[a];
    d.type = static_cast<uint8_t>(type);
    d.count = static_cast<uint8_t>(count);
    d.compType = static_cast<uint8_t>(comp);
    d.offset = static_cast<uint8_t>(offset);
    // Only integer components outside the two colour slots get a fraction; compType 4 and colours
    // keep 0.
    d.frac = static_cast<uint8_t>(comp <= 3 && a != 11 && a != 12 ? pick(16) : 0);
    d.nbt3 = nbt3 ? 1 : 0;
    d.arrayStride = 0;
    d.arrayLittleEndian = 0;
    if (type >= 2) {
      d.arrayStride = static_cast<uint8_t>(4 + pick(60));
      d.arrayLittleEndian = static_cast<uint8_t>(pick(2));
      offset += (type == 2 ? 1 : 2) * (nbt3 ? 3 : 1);
    } else {
      offset += size;
    }
  }

  vx::PipelineConfig draft() {
    vx::PipelineConfig c = vx::default_pipeline_config();
    vx::ShaderConfig& s = c.shader;
    // Bytes per component, indexed by compType. The colour table below instead holds the size of a
    // whole colour, since a colour has its format in compType and a count of 1.
    constexpr uint32_t kTypeSize[] = {1, 1, 2, 2, 4};
    constexpr uint32_t kColorSize[] = {2, 3, 4, 2, 3, 4};
    uint32_t offset = 0;
    if (chance(40)) attr(s, 0, 1, 1, 0, offset, 1);
    bool tex_mtx[8] = {};
    for (uint32_t n = 0; n < 8; ++n) {
      if (chance(10)) {
        attr(s, 1 + n, 1, 1, 0, offset, 1);
        tex_mtx[n] = true;
      }
    }
    {
      const uint32_t count = chance(70) ? 3 : 2, comp = pick(5);
      attr(s, 9, 1 + pick(3), count, comp, offset, kTypeSize[comp] * count);
    }
    uint32_t normal = 0;
    if (chance(50)) {
      normal = chance(30) ? 9 : 3;
      const uint32_t type = 1 + pick(3), comp = 1 + 2 * pick(2) + (chance(20) ? 1 : 0);  // s8, s16 or f32
      const uint32_t comp_ok = comp > 4 ? 4 : comp;
      // Separate indices are drawn only for nine components in an indexed attribute, so a direct
      // or three-component normal never sets nbt3.
      attr(s, 10, type, normal, comp_ok, offset, kTypeSize[comp_ok] * normal, normal == 9 && type >= 2 && chance(50));
    }
    bool color[2] = {};
    for (uint32_t k = 0; k < 2; ++k) {
      if (chance(50)) {
        const uint32_t fmt = pick(6);
        attr(s, 11 + k, 1 + pick(3), 1, fmt, offset, kColorSize[fmt]);
        color[k] = true;
      }
    }
    bool tex[8] = {};
    for (uint32_t n = 0; n < 8; ++n) {
      if (chance(35)) {
        const uint32_t count = 1 + pick(2), comp = pick(5);
        attr(s, 13 + n, 1 + pick(3), count, comp, offset, kTypeSize[comp] * count);
        tex[n] = true;
      }
    }
    // The cast cannot truncate: with everything present and direct, the bytes are 1 + 8 + 12 + 36
    // + 8 + 64 = 129.
    s.vertexStride = static_cast<uint8_t>(offset);
    // The mode fills the low two bits of flags, which leaves bit 4 free for range fog below. A
    // nonzero mode also forces cullMode to 0 further down.
    const uint32_t mode = chance(70) ? 0 : pick(4);
    s.flags = static_cast<uint8_t>(mode);
    if (chance(30)) {
      // Types 1 and 3 are left out; the generator's fatal table shows 3 being refused. Adding 8
      // selects the orthographic form, so 4 becomes 12.
      constexpr uint8_t kFog[] = {2, 4, 5, 6, 7};
      s.fogType = static_cast<uint8_t>(kFog[pick(5)] | (chance(30) ? 8 : 0));
      if (chance(30)) s.flags |= 4;
    }
    for (auto& table : s.swapTables) {
      // The pointer difference is the entry's own index, so most tables stay close to the identity
      // swap.
      for (uint32_t& v : table) v = chance(70) ? (&v - table) : pick(4);
    }

    const uint32_t gens = pick(9);
    for (uint32_t n = 0; n < gens; ++n) {
      vx::TexGenConfig& g = s.texGens[n];
      const uint32_t kind = pick(10);
      // Of ten equally likely kinds, four give type 0, three type 1, one type 10 and two a bump
      // type from 2 to 9.
      g.type = kind < 4 ? 0 : kind < 7 ? 1 : kind < 8 ? 10 : 2 + pick(8);
      if (g.type == 10) {
        g.src = 19 + pick(2);
      } else {
        const uint32_t src = pick(6);
        g.src = src == 0 ? 0 : src == 1 ? 1 : src == 2 ? 4 + pick(8) : src == 3 ? 19 + pick(2) : src == 4 ? 2 + pick(2) : 0;
        // Source 4 + n reads attribute 13 + n. Source 7, for example, needs tex[3] and falls back
        // to 0 when that coordinate was not drawn.
        if (g.src >= 4 && g.src <= 11 && !tex[g.src - 4]) g.src = 0;
        if ((g.src == 2 || g.src == 3) && normal != 9) g.src = 1;
      }
      g.mtx = chance(40) ? 60 : 3 * pick(20);
      g.postMtx = chance(60) ? 125 : 64 + 3 * pick(20);
      g.normalize = static_cast<uint8_t>(chance(20));
      g.bumpSource = static_cast<uint8_t>(pick(gens));
      (void)tex_mtx;
    }
    // Bump generators need a binormal and tangent and a regular source.
    for (uint32_t n = 0; n < gens; ++n) {
      vx::TexGenConfig& g = s.texGens[n];
      if (g.type < 2 || g.type > 9) {
        g.bumpSource = 0;
        continue;
      }
      const uint32_t src = g.bumpSource;
      // Demoting to type 1 only ever makes a generator a regular source, so choices made earlier
      // in this pass stay valid. If generators 0 and 1 name each other, 0 is demoted first and 1
      // may then keep its bump type.
      if (normal != 9 || src == n || (s.texGens[src].type >= 2 && s.texGens[src].type <= 9)) {
        g.type = 1;
        g.bumpSource = 0;
      }
    }

    const uint32_t ind = pick(5);
    for (uint32_t k = 0; k < ind; ++k) {
      s.indStages[k] = {gens ? pick(gens) : 0, pick(8), pick(9), pick(9)};
    }
    s.numIndStages = ind;
    if (gens == 0) s.numIndStages = 0;
    // Starts at the final count, because without generators the loop above may have filled entries
    // that the count of 0 now leaves outside.
    for (uint32_t k = s.numIndStages; k < 4; ++k) s.indStages[k] = {};

    const uint32_t stages = 1 + pick(16);
    s.numTevStages = stages;
    for (uint32_t i = 0; i < stages; ++i) {
      vx::TevStageConfig& t = s.tevStages[i];
      for (uint32_t& v : t.colorIn) v = pick(16);
      for (uint32_t& v : t.alphaIn) v = pick(8);
      // Ordinary ops 0 and 1 get a random bias and scale, while the compare ops from 8 up carry
      // zero for both.
      const auto op = [&](uint32_t& o, uint32_t& bias, uint32_t& scale, bool alpha) {
        if (chance(75)) {
          o = pick(2);
          bias = pick(3);
          scale = pick(4);
        } else {
          o = 8 + pick(alpha ? 8 : 8);
          bias = scale = 0;
        }
      };
      op(t.colorOp, t.colorBias, t.colorScale, false);
      op(t.alphaOp, t.alphaBias, t.alphaScale, true);
      t.colorOut = pick(4);
      t.alphaOut = pick(4);
      t.colorClamp = static_cast<uint8_t>(chance(70));
      t.alphaClamp = static_cast<uint8_t>(chance(70));
      const uint32_t kc = pick(3);
      // Skips 8 to 11, which the colour selector does not accept (9 is in the fatal table). The
      // alpha selector below skips 8 to 15 likewise.
      t.kcSel = kc == 0 ? pick(8) : kc == 1 ? 12 + pick(4) : 16 + pick(16);
      t.kaSel = chance(50) ? pick(8) : 16 + pick(16);
      t.texCoord = gens && chance(80) ? pick(gens) : 0xFF;
      t.texMap = chance(75) ? pick(8) : 0xFF;
      constexpr uint32_t kChannels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
      t.channel = kChannels[pick(10)];
      t.rasSwap = pick(4);
      t.texSwap = pick(4);
      if (s.numIndStages && chance(40)) {
        t.indStage = pick(4);
        t.indFormat = pick(4);
        t.indBias = pick(8);
        t.indAlphaSel = pick(4);
        constexpr uint32_t kMtx[] = {0, 1, 2, 3, 5, 6, 7, 9, 10, 11};
        t.indMtx = kMtx[pick(10)];
        t.indWrapS = chance(50) ? 0 : pick(7);
        t.indWrapT = chance(50) ? 0 : pick(7);
        t.addPrev = static_cast<uint8_t>(chance(30));
        t.utcLod = static_cast<uint8_t>(chance(20));
      }
    }

    for (uint32_t k = 0; k < 4; ++k) {
      vx::ColorChannelConfig& ch = s.colorChannels[k];
      ch.matSrc = pick(2);
      // Channels 0 and 2 use the first vertex colour, 1 and 3 the second. Half of the channels
      // that ask for a missing colour keep doing so, which keeps that case in the corpus.
      if (ch.matSrc == 1 && !color[k & 1] && chance(50)) ch.matSrc = 0;
      if (chance(40)) {
        ch.lightingEnabled = 1;
        ch.ambSrc = pick(2);
        ch.diffuseFn = pick(3);
        ch.attnFn = pick(3);
      }
    }
    if (chance(70)) {
      s.alphaCompare = {pick(8), pick(256), pick(4), pick(8), pick(256)};
      if (s.alphaCompare.comp0 == 7 && s.alphaCompare.comp1 == 7) s.alphaCompare = {7, 0, 0, 7, 0};
    }

    c.depthFunc = pick(8);
    c.cullMode = mode == 0 ? pick(3) : 0;
    c.blendMode = pick(4);
    c.srcFactor = pick(8);
    c.dstFactor = pick(8);
    constexpr uint32_t kLogic[] = {0, 3, 5};
    c.logicOp = c.blendMode == 2 ? kLogic[pick(3)] : pick(16);
    // Either way the result is 0, 3 or 5: outside blend mode 2, a draw of 9 becomes 3.
    if (c.blendMode != 2 && (c.logicOp != 0 && c.logicOp != 3 && c.logicOp != 5)) c.logicOp = 3;
    c.alphaUpdate = static_cast<uint8_t>(pick(2));
    c.dstAlpha = c.alphaUpdate && chance(30) ? pick(256) : 0xFFFFFFFFu;
    c.depthBias = static_cast<float>(pick(5)) - 2.0f;
    c.depthBiasSlope = static_cast<float>(pick(3));
    c.depthCompare = static_cast<uint8_t>(pick(2));
    c.depthUpdate = static_cast<uint8_t>(pick(2));
    c.colorUpdate = static_cast<uint8_t>(pick(2));
    return c;
  }

  // The standard fixes this engine's sequence for a seed but not how uniform_int_distribution maps
  // it, so another standard library may yield other keys.
  std::mt19937 rng_;
};

}  // namespace vesper::test
