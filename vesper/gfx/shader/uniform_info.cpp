// Shape analysis of the VX uniform block.
#include "gfx/shader/uniform_info.h"

#include <bit>

#include "vesper/log.h"

namespace vesper::gfx::shader {
namespace {

constexpr Module kLog{"vesper::vx"};

bool is_bump_channel(uint32_t channel) { return channel == 7 || channel == 8; }

// Rasterised channel index 0 or 1 that a stage's RASC/RASA reads, or -1.
int raster_channel(uint32_t channel) {
  if (channel > 5) return -1;  // none, zero, bump alpha
  return (channel & 1u) ? 1 : 0;
}

// A stage's colour combiner writes only the colour half of its output
// register and its alpha combiner only the alpha half, so the halves are
// followed apart: a register comes from the block when a half of it is
// read before a stage has written that half.
struct Tracker {
  UniformInfo& info;
  uint32_t color_written = 0, alpha_written = 0;
  void read_color(uint32_t reg) {
    if (!(color_written & (1u << reg))) info.loadedTevRegs |= 1u << reg;
  }
  void read_alpha(uint32_t reg) {
    if (!(alpha_written & (1u << reg))) info.loadedTevRegs |= 1u << reg;
  }
  void write_color(uint32_t reg) {
    color_written |= 1u << reg;
    info.writtenTevRegs |= 1u << reg;
  }
  void write_alpha(uint32_t reg) {
    alpha_written |= 1u << reg;
    info.writtenTevRegs |= 1u << reg;
  }
  void read_texture(const TevStageConfig& t) {
    // A stage naming a map but no coordinate reads no texture.
    if (t.texMap < 8 && t.texCoord < 8) {
      info.usedTexCoords |= 1u << t.texCoord;
      info.usedTexMaps |= 1u << t.texMap;
    }
  }
  void read_raster(const TevStageConfig& t) {
    const int c = raster_channel(t.channel);
    if (c >= 0) info.usedChannels |= 1u << c;
  }
};

uint32_t align_up(uint32_t size, uint32_t alignment) {
  if (alignment <= 1) return size;
  return (size + alignment - 1) & ~(alignment - 1);
}

}  // namespace

uint32_t unaligned_uniform_size(const UniformInfo& info, const ShaderConfig& config) {
  uint32_t size = info.expansion_mode() != 0 ? 1536 : 1520;
  if (info.lights()) size += 656;
  size += 16 * std::popcount(info.loadedTevRegs);
  for (uint32_t c = 0; c < 2; ++c) {
    if (!(info.usedChannels & (1u << c))) continue;
    const ColorChannelConfig& color = config.colorChannels[c];
    const ColorChannelConfig& alpha = config.colorChannels[c + 2];
    if (color.lightingEnabled && color.ambSrc == 0) size += 16;
    if (color.matSrc == 0) size += 16;
    if (alpha.lightingEnabled && alpha.ambSrc == 0) size += 16;
    if (alpha.matSrc == 0) size += 16;
  }
  size += 16 * std::popcount(info.usedKonstColors);
  if (info.usedPostMtx != 0) size += 960;
  if (info.fog()) size += 80;
  size += 128;
  if (info.usedIndMtx != 0) size += 96;
  size += 16 * std::popcount(info.usedTexMaps);
  return size;
}

void analyse_uniform_shape(UniformInfo& info, const ShaderConfig& config, uint32_t alignment) {
  info = UniformInfo{};
  const uint32_t mode = config.expansion_mode();
  info.flags = static_cast<uint8_t>(mode << 2);

  const auto& attrs = config.vertexAttrs;
  if (attrs[0].type != 0) info.fetchedAttrs |= 1u;
  for (uint32_t i = 1; i < 26; ++i) {
    const uint32_t type = attrs[i].type;
    if (type == 2 || type == 3 || (i <= 8 && type == 1)) info.fetchedAttrs |= 1u << i;
  }

  const uint32_t stages = config.numTevStages > 16 ? 16 : config.numTevStages;
  Tracker track{info};
  for (uint32_t s = 0; s < stages; ++s) {
    const TevStageConfig& t = config.tevStages[s];
    for (uint32_t in : t.colorIn) {
      if (in <= 7) {
        // Even inputs read a colour half (CPREV, C0-C2), odd ones an alpha
        // half (APREV, A0-A2).
        if (in & 1u) {
          track.read_alpha(in / 2);
        } else {
          track.read_color(in / 2);
        }
      } else if (in == 8 || in == 9) {
        track.read_texture(t);
      } else if (in == 10 || in == 11) {
        track.read_raster(t);
      } else if (in == 14 && t.kcSel >= 12 && t.kcSel <= 31) {
        info.usedKonstColors |= 1u << (t.kcSel % 4);
      }
    }
    track.write_color(t.colorOut & 3u);
    for (uint32_t in : t.alphaIn) {
      if (in <= 3) {
        track.read_alpha(in);
      } else if (in == 4) {
        track.read_texture(t);
      } else if (in == 5) {
        track.read_raster(t);
      } else if (in == 6 && t.kaSel >= 16 && t.kaSel <= 31) {
        info.usedKonstColors |= 1u << (t.kaSel % 4);
      }
    }
    track.write_alpha(t.alphaOut & 3u);
  }

  const uint32_t ind_count = config.numIndStages > 4 ? 4 : config.numIndStages;
  for (uint32_t s = 0; s < stages; ++s) {
    const TevStageConfig& t = config.tevStages[s];
    if (t.indStage >= ind_count) continue;
    if (t.indMtx != 0 || t.indWrapS != 0 || t.indWrapT != 0 || t.addPrev) {
      if (t.texCoord < 8) info.usedTexCoords |= 1u << t.texCoord;
      if ((t.indMtx != 0 || t.addPrev) && t.texMap < 8) info.usedTexMaps |= 1u << t.texMap;
    }
    if (t.indMtx != 0 || is_bump_channel(t.channel)) {
      const IndStageConfig& is = config.indStages[t.indStage];
      info.usedIndStages |= 1u << t.indStage;
      info.usedTexMaps |= 1u << (is.texMap & 7u);
      info.indTexMaps |= 1u << (is.texMap & 7u);
      info.usedTexCoords |= 1u << (is.texCoord & 7u);
      if (t.indMtx != 0) info.usedIndMtx |= 1u << ((t.indMtx % 4 + 2) % 3);
    }
  }

  // Bump generators pull in their source coordinates; repeat until no new
  // coordinate appears, so a source numbered below its user is found too.
  for (bool changed = true; changed;) {
    changed = false;
    for (uint32_t n = 0; n < 8; ++n) {
      const TexGenConfig& g = config.texGens[n];
      if (!(info.usedTexCoords & (1u << n)) || g.type < 2 || g.type > 9) continue;
      info.flags |= 2;
      const uint32_t bit = 1u << (g.bumpSource & 7u);
      if (!(info.usedTexCoords & bit)) {
        info.usedTexCoords |= bit;
        changed = true;
      }
    }
  }

  for (uint32_t c = 0; c < 2; ++c) {
    if ((info.usedChannels & (1u << c)) &&
        (config.colorChannels[c].lightingEnabled || config.colorChannels[c + 2].lightingEnabled)) {
      info.flags |= 2;
    }
  }
  for (uint32_t n = 0; n < 8; ++n) {
    const uint32_t post = config.texGens[n].postMtx;
    if ((info.usedTexCoords & (1u << n)) && post != 125 && post >= 64) {
      const uint32_t index = (post - 64) / 3;
      if (index < 20) info.usedPostMtx |= 1u << index;
    }
  }
  if (config.fogType != 0) info.flags |= 1;
  info.uniformSize = align_up(unaligned_uniform_size(info, config), alignment);
}

void build_uniform_info(UniformInfo& info, const ShaderConfig& config, uint32_t alignment) {
  analyse_uniform_shape(info, config, alignment);
  if (info.uniformSize > kMaxUniformSize) {
    kLog.fatal("Uniform size exceeds maximum: {} > {}", info.uniformSize, kMaxUniformSize);
  }
}

}  // namespace vesper::gfx::shader
