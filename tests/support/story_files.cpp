// The story's between-days files of the synthetic boot disc.
#include "support/story_files.h"

#include "support/game_boot_files.h"
#include "support/game_particle_files.h"
#include "support/ground_course_files.h"
#include "support/mail_table_writer.h"
#include "support/movie_files.h"
#include "support/rarc_writer.h"
#include "support/result_files.h"
#include "support/world_writers.h"
#include "support/world_map_files.h"

namespace test_support {

namespace {
constexpr const char* kCourseFolder = "user/Arvell/map/course0";
constexpr const char* kCourseTreshFolder = "user/Tresh/map/course0";
}  // namespace

std::string story_stage_list() {
  return std::string("1\nfolder ") + kCourseFolder + "\ntresh_folder " + kCourseTreshFolder +
         "\nroute route.txt\nend\n0\n0\n0\n0\n";
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> story_files() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  files.emplace_back("/user/Bostrin/effect/eff2d_world_map.qpc", game_2d_particle_file());
  files.emplace_back("/new_screen/cmn/result_final_image.szs", final_result_image_archive());
  files.push_back(world_map_disc_file());
  GroundCourseSpec course;
  course.folder = kCourseFolder;
  course.tresh_folder = kCourseTreshFolder;
  std::vector<GridTriangle> floor;
  add_floor(floor, -1200.0f, -1200.0f, 1200.0f, 1200.0f, 0.0f);
  // Where the new game's opening scene leaves the second captain.
  add_floor(floor, -1500.0f, 4100.0f, -1000.0f, 4600.0f, 0.0f);
  course.grid = grid_bin(floor);
  course.route_name = "route.txt";
  course.route = route_text({{{-100.0f, 0.0f, 0.0f}, 20.0f, {1}}, {{100.0f, 0.0f, 0.0f}, 20.0f, {0}}});
  for (auto& file : ground_course_files(course)) files.push_back(std::move(file));
  for (auto& file : opening_movie_files()) files.push_back(std::move(file));
  // The day's result: the crop's pictures (every kind falls back to the
  // duck), the pages' layouts, and a mail of each of the day's kinds.
  RarcWriter pictures("resulttex");
  pictures.add("teki_carcass/texture.bti", intensity_picture(8, 8, 0x30));
  pictures.add("ahiru/texture.bti", intensity_picture(8, 8, 0x50));
  files.emplace_back("/user/Ruvel/resulttex/us/arc.szs", pictures.build());
  for (const char* page : {"result_title_new.szs", "result_item.szs", "result_fuetaheta.szs", "result_mail.szs"}) {
    files.emplace_back(std::string("/new_screen/eng/") + page, result_archive());
  }
  // Each kind has a mail read once and one (of negative priority) that
  // comes again on every later day of that kind.
  std::vector<MailSpec> mails;
  for (uint8_t kind = 49; kind <= 55; ++kind) {
    for (int8_t priority : {1, -1}) {
      MailSpec mail;
      mail.message_id = 0x1000u + kind * 2u + (priority < 0 ? 1u : 0u);
      mail.kind = kind;
      mail.priority = priority;
      mail.icon = "ma";
      mails.push_back(mail);
    }
  }
  files.emplace_back("/user/Fessar/mail_table.szs", mail_table_archive(mail_table(mails)));
  files.emplace_back("/user/Fessar/mail_icon.szs", mail_icon_archive({{"ma", 2, 0x206090FF}}));
  return files;
}

}  // namespace test_support
