// File: Quarto/QPA/QPABlocks.h
//
// The blocks of a particle resource as the reader keeps them: each known
// block is copied out of the converted "QPAC" container into an aligned
// record of the layout below (host order), so fields read as plain
// members. Offsets are fixed by the container; the static_asserts in
// QPABlocks.cpp hold them.
#pragma once

#include <cstdint>

// BEM1: emitter and emission.
struct QPAEmitterData {
  std::uint32_t tag, size, flags, userWord;
  float scale[3], translate[3], direction[3];
  float initVelOmni, initVelAxis, initVelRandom, initVelDir;
  float spread, initVelRatio, rate, rateRandom, lifeTimeRandom;
  float volumeSweep, volumeMinRad, airResist, momentRandom;
  std::int16_t rotation[3], maxFrame, startFrame, lifeTime;
  std::uint16_t volumeSize, divNumber;
  std::uint8_t rateStep, pad[3];
};

// BSP1: base shape; the fixed part (optional tables follow in the block).
struct QPABaseShapeData {
  std::uint32_t tag, size, flags;
  std::int16_t prmKeyOffset, envKeyOffset;
  float baseSizeX, baseSizeY;
  std::uint16_t blend;
  std::uint8_t alphaCompare, alphaRef0, alphaRef1, depth;
  std::uint8_t texAnmFlags, texKeyCount, texIndex, colourAnmFlags;
  std::uint8_t prmKeyCount, envKeyCount;
  std::int16_t colourLastFrame;
  std::uint8_t prmColour[4], envColour[4];
  std::uint8_t animOffsetRange, colourLoopMask, texLoopMask, pad[3];
};

// ESP1: scale, alpha and rotation animation.
struct QPAExtraShapeData {
  std::uint32_t tag, size, flags;
  float scaleInEnd, scaleOutStart, scaleInStartX, scaleOutEndX;
  float scaleInStartY, scaleOutEndY, scaleRandom;
  std::int16_t cycleX, cycleY;
  float alphaInEnd, alphaOutStart, alphaInStart, alphaBase, alphaOutEnd;
  float waveSpeed, waveRandom, waveAmplitude;
  float rotAngle, rotAngleRandom, rotSpeed, rotSpeedRandom, rotDirRatio;
};

// SSP1: child particles.
struct QPAChildShapeData {
  std::uint32_t tag, size, flags;
  float posRandom, baseVel, baseVelRandom, velInheritRate, gravity;
  float sizeX, sizeY, scaleInheritRate, alphaInheritRate, colourInheritRate;
  std::uint8_t prmColour[4], envColour[4];
  float timing;
  std::int16_t lifeTime, rate;
  std::uint8_t step, texIndex;
  std::int16_t rotSpeed;
};

// ETX1: indirect and secondary textures.
struct QPAExtraTextureData {
  std::uint32_t tag, size, flags;
  float indMtx[2][3];
  std::int8_t scaleExp;
  std::uint8_t indTexIndex, subTexIndex, pad;
};

// FLD1: one force field.
struct QPAFieldData {
  std::uint32_t tag, size, flags;
  float position[3], direction[3];
  float magnitude, magnitude2, distance;
  float fadeInEnd, fadeOutStart, enterTime, leaveTime;
  std::uint8_t cycle, pad[3];
};

// One key of a KFA1 curve.
struct QPAKeyFrame {
  float frame, value, inTangent, outTangent;
};

// KFA1: the fixed part; the keys follow.
struct QPAKeyData {
  std::uint32_t tag, size;
  std::uint8_t target, keyCount, pad, loop;
};

// The bytes of a block as they must be at least (the fixed part).
namespace QPABlockSize {
inline constexpr std::uint32_t kEmitter = 121;
inline constexpr std::uint32_t kBaseShape = 49;
inline constexpr std::uint32_t kExtraShape = 96;
inline constexpr std::uint32_t kChildShape = 72;
inline constexpr std::uint32_t kExtraTexture = 39;
inline constexpr std::uint32_t kField = 65;
inline constexpr std::uint32_t kKey = 12;
}  // namespace QPABlockSize
