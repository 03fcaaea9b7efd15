// File: Game/HibaVent.h
//
// What the fixed vents (the fire vent `Game::Hiba`, the gas vent
// `Game::GasHiba` and the posts of the electric gate `Game::ElecHiba`)
// share: their set-up on every birth, the random start of their timer,
// the level of detail from their own thresholds, the column that a blow
// fills, and the break that leaves a vent standing broken. Each family
// keeps its own object, states and parameters. Game thread only.
#pragma once

#include "Game/EnemyBase.h"

namespace Game::HibaVent {

// The element a blow sends to every captain and Tufflet in its column.
enum class Blow { kFire, kGas };

// The common part of a vent's onInit after the base's: no carcass, no
// death effect, no platforms, never petrified, immovable, without battle
// sound and without a shadow.
void initVent(EnemyBase* vent);

// The first wait of a vent: one draw, as a fraction of the wait, so vents
// placed together do not blow in step.
float randomStart(float wait);

// The near and middle thresholds of the vent's level of detail, the
// bounding sphere deciding.
void setLod(EnemyBase* vent, float nearSize, float middleSize);

// Whether a point lies strictly inside the column standing on the base:
// below base + up, above base - down and nearer than the radius
// horizontally. The surface itself is outside.
bool inColumn(const Vector3f& base, const Vector3f& point, float up, float down, float radius);

// Sends the blow, with fp24 as its damage, to every living captain and
// Tufflet inside the column fp20 above, fp21 below and fp22 wide around
// the vent (each tick a new hit); the number sent. Nothing without a cell
// grid.
int blowColumn(EnemyBase* vent, Blow blow);

// The break: invincible, flying, no damage squash and no life gauge; the
// generator that placed the vent counts it lost; motion 0, the break
// sounds and the break explosion. The vent is not killed: it stays where
// it stood.
void breakVent(EnemyBase* vent);

}  // namespace Game::HibaVent
