// The synthetic disc's particle files.
#include "support/game_particle_files.h"

#include "support/qpa_writer.h"

namespace test_support {
namespace {

// Gives each resource one emitter and one base shape. Callers choose only the id, user word, rate
// and lifetime, so a change to the 8 by 8 size or the emission speed reaches all three particle
// files.
QpaResource resource(uint16_t id, uint32_t user_word, float rate, int16_t life) {
  QpaEmitter e;
  e.user_word = user_word;
  e.rate = rate;
  e.lifetime = life;
  e.max_frame = 0;
  e.vel_omni = 1.0f;
  QpaShape shape;
  shape.size_x = 8.0f;
  shape.size_y = 8.0f;
  return QpaResource{id, {qpa_emitter(e), qpa_base_shape(shape)}};
}

}  // namespace

std::vector<uint8_t> game_particle_file() { return game_particle_file_with({}); }

// The four fixed resources come first, then `extra` in its own order. Ids are not compared, so
// {82} would add a second 82 behind the first.
std::vector<uint8_t> game_particle_file_with(const std::vector<uint16_t>& extra) {
  std::vector<QpaResource> resources = {resource(82, 0x22, 2.0f, 20), resource(83, 0x22, 1.0f, 15),
                                        resource(355, 0x10, 2.0f, 10), resource(kDrawnParticleId, 0x04, 4.0f, 40)};
  for (uint16_t id : extra) resources.push_back(resource(id, 0x22, 1.0f, 20));
  return qpa_container(resources);
}

std::vector<uint8_t> game_2d_particle_file() {
  return qpa_container({resource(0, 0, 1.0f, 10), resource(1, 0, 1.0f, 10)});
}

std::vector<uint8_t> file_select_particle_file() {
  std::vector<QpaResource> resources;
  // Ids run without a gap from 0 to 11.
  for (uint16_t id = 0; id < 12; ++id) resources.push_back(resource(id, 0, 1.0f, 10));
  return qpa_container(resources);
}

}  // namespace test_support
