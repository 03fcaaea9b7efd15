// File: Game/NaviDemoCheck.h
//
// The first-time events of the story: once per frame for each steered
// captain, the cut scene that introduces a nest, a treasure, an item, a
// cave entrance, an exit hole, a geyser, a rock wall, a kind of honey drop
// or the second captain's treasure form, the first time the captain or the
// tuffs come near it. Each shows once per save: its play-data flag is set
// when it is asked for (a cave's mark is kept for the play only).
// Game thread.
#pragma once

#include "sysCommonU/Geometry.h"
#include "sysCommonU/Vector3.h"

namespace Game {

class Navi;

// The first-time event flags of the play data.
namespace DemoFlag {
constexpr int kTreasure = 1;
constexpr int kExitHole = 3;
constexpr int kGeyser = 4;
constexpr int kRock = 9;
constexpr int kRedHoney = 16;
constexpr int kBlackHoney = 17;
constexpr int kSecondCaptain = 24;
constexpr int kWhitePom = 25;
constexpr int kBlackPom = 26;
constexpr int kRedNest = 36;
constexpr int kYellowNest = 42;
constexpr int kBlueNest = 43;
}  // namespace DemoFlag

// Whether a living tuff able to take part in cut scenes, or a living
// captain, stands in the sphere (never while the world is not live).
bool findPlayerCreatureInSphere(const Sys::Sphere& sphere);

// The check for one steered captain (none without a pad); whether it
// asked for a cut scene that ends the check for the frame.
bool checkNaviDemo(Navi& navi);
// The same for a captain of that index standing at the point.
bool checkDemoAt(int naviIndex, const Vector3f& at);

}  // namespace Game
