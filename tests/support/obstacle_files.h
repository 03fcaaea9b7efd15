// The files of the gates, obstacles and ways out on a synthetic disc: each
// kind's model archive (a model whose joints carry the names the kind looks
// for, and its animations) and texts archive (the animation list and, where
// the kind walks on it, a platform). The boot disc carries them, so the
// cave floors the program runs can place these kinds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// An animation of `frames` played once in which all `joints` joints of a
// model stand still.
std::vector<uint8_t> still_animation(uint16_t frames, uint16_t joints = 1);

// The geyser's "/user/Arvell/objects/kanketusen/arc.szs" ("kanketusen.bmd"
// and the shake and eruption animations, each with a key event halfway)
// and "texts.szs" ("animmgr.txt" naming them as animations 0 and 1, and an
// empty "platform.bin").
std::vector<std::pair<std::string, std::vector<uint8_t>>> geyser_files();

// The gate's "/user/Arvell/objects/gates/gate-arc.szs" ("gate_soft.bmd"
// with the "move" and "fix" joints and six animations: a hit sways the
// standing part where it stands, a fall sinks it by a third of its 100 of
// height and takes the segment at its key event) and
// "gate-texts.szs" ("gateanimmgr.txt", the kit's lower-cased "gateAnimMgr.txt", naming them, empty "cent.pla" and
// "side.pla"), and the colour animation's "/user/Arvell/gates/gate-arc.szs"
// ("gate_soft.brk", 12 frames).
std::vector<std::pair<std::string, std::vector<uint8_t>>> gate_files();
// The same with `centre` as the gate's platform ("cent.pla").
std::vector<std::pair<std::string, std::vector<uint8_t>>> gate_files(const std::vector<uint8_t>& centre);

// A box [x0, x1] x [y0, y1] x [z0, z1] in the frame of model joint
// `joint` (a platAttacher's platform), or a platform file's own.
struct PlatformBox {
  float x0, x1, y0, y1, z0, z1;
  int joint;
};

// A platform file of no triangles: its OBB root is one empty leaf.
std::vector<uint8_t> empty_platform();

// A platform file of a closed box over [-halfX, halfX] x [0, height] x
// [-halfZ, halfZ] (in the platform's own frame): eight corners, twelve
// triangles facing out with their planes, and one leaf holding them all.
std::vector<uint8_t> box_platform(float halfX, float height, float halfZ);

// A platform file of that box (its joint unused).
std::vector<uint8_t> box_platform_at(const PlatformBox& box);
// A platAttacher file of closed boxes: each one platform on its joint,
// over one vertex table of their corners.
std::vector<uint8_t> box_plat_attacher(const std::vector<PlatformBox>& boxes);

// The ordinary bridge's "/user/Arvell/bridge/s_bridge/arc.szs"
// ("s_bridge.bmd" with the joints "room00" to "room05" and "final": three
// stages) and "texts.szs" ("platform.bin": on each even room joint the
// wall a stage's builders strike, 150 broad and 30 high, across the
// bridge (along +z) at that stage's front; on each odd one and on "final"
// the deck built so far, a slab under the ground).
std::vector<std::pair<std::string, std::vector<uint8_t>>> bridge_files();
// The same bridge of `stages` stages (1 to 3): the first ones of the
// three, then "final".
std::vector<std::pair<std::string, std::vector<uint8_t>>> bridge_files(int stages);

// The barrel's "/user/Arvell/objects/barrel/arc.szs" ("model.bmd") and
// "texts.szs" ("animmgr.txt": standing, and breaking with its event at
// frame 10; "coll.txt": one body part of radius 30 at its place).
std::vector<std::pair<std::string, std::vector<uint8_t>>> barrel_files();

// The obstacle rock's "/user/Arvell/objects/ojamarock/arc.szs"
// ("rock.bmd") and "texts.szs" ("animmgr.txt": its thirteen animations,
// each hit's with event 100 and each fall's and regrowth's with an event).
std::vector<std::pair<std::string, std::vector<uint8_t>>> rock_files();

// The paper-bag floor's "/user/Arvell/objects/downfloor/arc.szs" (the
// three looks' models with a "move" joint) and "texts.szs" ("animmgr.txt":
// waiting, the bounce of a touch, sinking by 20 and rising back;
// "platform.bin" and the other looks' shapes: a slab 150 square whose top
// is at the ground).
std::vector<std::pair<std::string, std::vector<uint8_t>>> down_floor_files();

// A challenge stage of two floors over the boot disc's map units, its
// cave information ("/user/Jossi/mapunits/caveinfo/ch_obstacles.txt") and
// its row of the challenge's conductor list: floor 0 holds up to two gates
// between its rooms and hides its exit hole under a barrel, floor 1 (the
// last) has the geyser. These replace the boot disc's challenge files of
// the same paths (game_boot_files_with).
std::vector<std::pair<std::string, std::vector<uint8_t>>> challenge_obstacle_files();

// Every kind's files above, as the boot disc adds them.
std::vector<std::pair<std::string, std::vector<uint8_t>>> obstacle_files();

}  // namespace test_support
