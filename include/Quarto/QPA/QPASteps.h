// File: Quarto/QPA/QPASteps.h
//
// Every step a resource's lists can hold, and the volume steps an emitter
// block chooses. Emitter steps take the work record; particle steps the
// work record and the particle (or child). The lists are chosen once per
// resource (QPAResource::buildSteps), so no per-particle code tests flags.
#pragma once

#include "Quarto/QPA/QPAResource.h"
#include "vesper/mtx/types.h"

// Volume shapes (emission positions and velocities).
void QPAVolumeCube(QPAEmitterWork* work);
// An emitter block picks its shape with the three bits of volumeType(): flags 0x300 give (0x300 >>
// 8) & 7 = 3. Those bits can hold eight values but there are seven shapes, so the reader's check
// on the volume type must stay in step with this set.
void QPAVolumeSphere(QPAEmitterWork* work);
void QPAVolumeCylinder(QPAEmitterWork* work);
void QPAVolumeTorus(QPAEmitterWork* work);
void QPAVolumePoint(QPAEmitterWork* work);
void QPAVolumeCircle(QPAEmitterWork* work);
// Volume steps return nothing; their results travel in the work record, so they must be consumed
// before the next particle is emitted.
void QPAVolumeLine(QPAEmitterWork* work);

// Texture index.
void QPACalcTexIdxEmitterNormal(QPAEmitterWork* work);
void QPACalcTexIdxEmitterRepeat(QPAEmitterWork* work);
void QPACalcTexIdxEmitterReverse(QPAEmitterWork* work);
void QPACalcTexIdxEmitterBase(QPAEmitterWork* work);
// Steps that take a particle fit only the per-particle lists, and the emitter forms above fit only
// the per-emitter ones; the two function pointer types keep them apart. Use this form when
// particles of one emitter may show different textures.
void QPACalcTexIdxParticleNormal(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcTexIdxParticleRepeat(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcTexIdxParticleReverse(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcTexIdxParticleMerge(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcTexIdxParticleRandom(QPAEmitterWork* work, QPAParticle* particle);
// Colour frame index and lookups.
void QPACalcColourIdxEmitterNormal(QPAEmitterWork* work);
void QPACalcColourIdxEmitterRepeat(QPAEmitterWork* work);
void QPACalcColourIdxEmitterReverse(QPAEmitterWork* work);
void QPACalcColourIdxClear(QPAEmitterWork* work);
// The colour frame lives in the work record as a single value, so a per-particle index step has to
// be followed by that same particle's colour lookups before the next particle is handled.
void QPACalcColourIdxParticleNormal(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcColourIdxParticleRepeat(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcColourIdxParticleReverse(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcColourIdxParticleMerge(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcColourIdxParticleRandom(QPAEmitterWork* work, QPAParticle* particle);
// The colour table has colourLastFrame + 1 entries: with a last frame of 30, indices 0 to 30 are
// valid and 31 reads past the end. The table pointer is null by default, so list this step only
// for a resource that has the table.
void QPACalcPrmColourEmitter(QPAEmitterWork* work);
void QPACalcEnvColourEmitter(QPAEmitterWork* work);
void QPACalcPrmColourParticle(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcEnvColourParticle(QPAEmitterWork* work, QPAParticle* particle);
// Depends on the emitter's colours for this frame, so the emitter steps that set them must have
// run first.
void QPACalcCopyEmitterColours(QPAEmitterWork* work, QPAParticle* particle);
// Alpha.
void QPACalcAlpha(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcAlphaWave(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcChildAlphaOut(QPAEmitterWork* work, QPAParticle* particle);
// Scale.
void QPACalcScaleRatioLife(QPAEmitterWork* work, QPAParticle* particle);
// Lists run from their last entry, so a step that prepares a value needs a higher index than the
// step using it. With QPACalcScaleX at 0 and a ratio step at 1, the ratio is computed first.
void QPACalcScaleRatioRepeatX(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcScaleRatioRepeatY(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcScaleRatioReverseX(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcScaleRatioReverseY(QPAEmitterWork* work, QPAParticle* particle);
// X and Y can follow different ratios, but the work record has room for one, so finish one axis
// before preparing the other.
void QPACalcScaleX(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcScaleY(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcScaleYFromX(QPAEmitterWork* work, QPAParticle* particle);
void QPACalcChildScaleOut(QPAEmitterWork* work, QPAParticle* particle);

// Draw steps other than shapes.
void QPADrawLoadTextureFixed(QPAEmitterWork* work);
void QPADrawLoadTextureEmitter(QPAEmitterWork* work);
// Repeats the texture load for each particle; the two emitter forms above do it once for the whole
// list, which is enough when the particles share a texture.
void QPADrawLoadTextureParticle(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawExtraTextures(QPAEmitterWork* work);
void QPADrawTexGenIdentity(QPAEmitterWork* work);
void QPADrawTexGenTexMtx(QPAEmitterWork* work);
void QPADrawTexGenProjection(QPAEmitterWork* work);
void QPADrawTexScrollEmitter(QPAEmitterWork* work);
void QPADrawTexScrollParticle(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawLoadViewMatrix(QPAEmitterWork* work);
void QPADrawPointSize(QPAEmitterWork* work);
void QPADrawLineWidth(QPAEmitterWork* work);
void QPADrawPointSizeParticle(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawLineWidthParticle(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawEmitterCallBack(QPAEmitterWork* work);
void QPADrawParticleCallBack(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawColourPrmEmitter(QPAEmitterWork* work);
void QPADrawColourEnvEmitter(QPAEmitterWork* work);
void QPADrawColourBothEmitter(QPAEmitterWork* work);
// Takes a particle despite its emitter colour, so it belongs in a per-particle list.
void QPADrawColourPrmEmitterAlpha(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawColourPrmParticle(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawColourBothParticle(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawColourPrmEmitterAlphaEnvParticle(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawColourEnvParticle(QPAEmitterWork* work, QPAParticle* particle);
// Has the emitter signature, so it runs once ahead of the children rather than for each child.
void QPADrawColourChildConstant(QPAEmitterWork* work);

// Shapes.
void QPADrawPoint(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawLine(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawBillboard(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawRotBillboard(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawDirection(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawRotDirection(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawRotation(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawDirBillboard(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawYBillboard(QPAEmitterWork* work, QPAParticle* particle);
void QPADrawRotYBillboard(QPAEmitterWork* work, QPAParticle* particle);
// Receives no particle because a stripe joins many of them into one strip; it has to walk the work
// record's mDrawList itself, so that must point at the right list beforehand.
void QPADrawStripe(QPAEmitterWork* work);
void QPADrawStripeCross(QPAEmitterWork* work);

// Shared shape routines.
void QPAGetDirection(QPAEmitterWork* work, QPAParticle* particle, float out[3]);
void QPAGetRotationByAxis(QPAEmitterWork* work, QPAParticle* particle, Mtx out);
// Arrays are passed by address, so the scaling changes the caller's matrix in place. The plane is
// not an argument and has to be set in the work record first.
void QPAScaleByPlane(QPAEmitterWork* work, Mtx m, float sx, float sy);
