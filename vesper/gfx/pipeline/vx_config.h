// File: gfx/pipeline/vx_config.h
//
// The key of a VX draw's render pipeline: one fixed-size, little-endian,
// byte-comparable record filled from the decoded VX state. Its bytes are
// hashed into the pipeline id and stored unchanged in the pipeline cache
// database, so the layout below is a file format (version 13) and every
// field that cannot change the rendering is normalised to a fixed value.
//
// populate_pipeline_config runs on the thread that submits draws (the FIFO
// processor); the record is then copied to pipeline-building threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vesper::vx {

struct VertexAttrDesc {
  uint8_t type;        // 0 none, 1 direct, 2 8-bit index, 3 16-bit index
  uint8_t count;       // components delivered
  uint8_t compType;    // component type, or colour format for the colours
  uint8_t offset;      // byte offset in one vertex of the stream
  uint8_t arrayStride; // indexed: the array's stride
  uint8_t frac;        // fixed-point fraction bits
  uint8_t arrayLittleEndian;
  uint8_t nbt3;        // normal with three separate indices
};

struct TevStageConfig {
  uint32_t colorIn[4];
  uint32_t alphaIn[4];
  uint32_t colorOp, colorBias, colorScale, colorOut;
  uint8_t colorClamp;
  uint8_t reserved0[3];
  uint32_t alphaOp, alphaBias, alphaScale, alphaOut;
  uint8_t alphaClamp;
  uint8_t reserved1[3];
  uint32_t kcSel, kaSel;
  uint32_t texCoord, texMap, channel;  // 0xFF: none
  uint32_t rasSwap, texSwap;
  uint32_t indStage, indFormat, indBias, indAlphaSel, indMtx, indWrapS, indWrapT;
  uint8_t utcLod;
  uint8_t addPrev;
  uint8_t reserved2[2];
};

struct ColorChannelConfig {
  uint32_t matSrc, ambSrc, diffuseFn, attnFn;
  uint8_t lightingEnabled;
  uint8_t reserved[3];
};

struct TexGenConfig {
  uint32_t type;     // 0 3x4, 1 2x4, 2-9 bump with light 0-7, 10 SRTG
  uint32_t src;
  uint32_t mtx;      // 60: identity
  uint32_t postMtx;  // 125: identity, else 64 + 3n
  uint8_t normalize;
  uint8_t bumpSource;
  uint8_t reserved[2];
};

struct AlphaCompareConfig {
  uint32_t comp0, ref0, op, comp1, ref1;
};

struct IndStageConfig {
  uint32_t texCoord, texMap, scaleS, scaleT;
};

// The part of the key that decides the generated WGSL.
struct ShaderConfig {
  uint8_t fogType;       // function in bits 0-2, bit 3 orthographic; 0 off
  uint8_t vertexStride;
  uint8_t flags;         // bits 0-1 expansion mode, bit 2 range fog
  uint8_t reserved2;
  VertexAttrDesc vertexAttrs[26];
  uint32_t swapTables[4][4];
  TevStageConfig tevStages[16];
  uint32_t numTevStages;
  ColorChannelConfig colorChannels[4];  // colour 0, colour 1, alpha 0, alpha 1
  TexGenConfig texGens[8];
  AlphaCompareConfig alphaCompare;
  IndStageConfig indStages[4];
  uint32_t numIndStages;

  uint32_t expansion_mode() const { return flags & 3u; }
  bool range_fog() const { return (flags & 4u) != 0; }
};


inline constexpr uint32_t kPipelineConfigVersion = 13;

struct PipelineConfig {
  uint32_t version;
  uint32_t reserved1;
  ShaderConfig shader;
  uint32_t depthFunc;
  uint32_t cullMode;   // 0 none, 1 front, 2 back, 3 all
  uint32_t blendMode;  // 0 none, 1 blend, 2 logic, 3 subtract
  uint32_t srcFactor, dstFactor, logicOp;
  uint32_t dstAlpha;   // 0-255, or 0xFFFFFFFF when off
  float depthBias, depthBiasSlope, depthBiasClamp;
  uint8_t depthCompare, depthUpdate, alphaUpdate, colorUpdate;

  bool operator==(const PipelineConfig& other) const;
};

static_assert(sizeof(VertexAttrDesc) == 8);
static_assert(sizeof(TevStageConfig) == 132);
static_assert(sizeof(ColorChannelConfig) == 20);
static_assert(sizeof(TexGenConfig) == 20);
static_assert(sizeof(ShaderConfig) == 2720);
static_assert(sizeof(PipelineConfig) == 2772);
static_assert(offsetof(PipelineConfig, shader) == 0x008);
static_assert(offsetof(PipelineConfig, depthFunc) == 0xAA8);
static_assert(offsetof(PipelineConfig, depthCompare) == 0xAD0);

// The default record: every entry at its neutral value, reserved bytes 0.
PipelineConfig default_pipeline_config();

// Overwrites `config` from the decoded VX state for a draw of `primitive`
// (the draw command's code) with vertex format `vertex_format` (0-7).
// Fatal "populate_pipeline_config: Invalid vertex type {}" for an attribute
// input type outside 0-3, and the fatal lookups of comp_cnt_count and
// comp_type_size. Allocates nothing.
void populate_pipeline_config(PipelineConfig& config, uint32_t primitive, uint32_t vertex_format);

// "VX_NONE" .. "VX_INDEX16", else "VXAttrType({})".
std::string attr_type_name(uint32_t type);

// Whether a record read from outside (the pipeline cache) is one that
// populate_pipeline_config could have produced: every enumeration in
// range, counts within limits, entries beyond the counts and normalised
// fields at their fixed values, reserved bytes zero. Empty when it is;
// otherwise what is wrong. Only such records may reach the generator.
std::string check_pipeline_config(const PipelineConfig& config);

}  // namespace vesper::vx
