// Mods folders for the mods tests.
#include "support/mod_tree_writer.h"

#include <cstdio>
#include <fstream>

namespace test_support {

void write_text(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string mod_json_text(const std::string& id, const std::string& version, const std::vector<std::string>& files) {
  std::string list;
  for (const std::string& f : files) {
    std::string escaped;
    for (const char c : f) {
      if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') {
        char u[8];
        std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned char>(c));
        escaped += u;
      } else {
        escaped += c;
      }
    }
    list += (list.empty() ? "\"" : ",\"") + escaped + "\"";
  }
  return "{\"id\":\"" + id + "\",\"version\":\"" + version + "\",\"files\":[" + list + "]}";
}

void write_mod(const std::filesystem::path& folder, const std::string& id, const std::string& version,
               const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<std::string> listed;
  for (const auto& [path, bytes] : files) {
    listed.push_back(path);
    write_text(folder / path, bytes);
  }
  // Written after the listed files, so a "mod.json" among them is replaced by this one, though its
  // name stays in the list.
  write_text(folder / "mod.json", mod_json_text(id, version, listed));
}

void write_load_order(const std::filesystem::path& mods, const std::vector<std::string>& lines) {
  std::string text;
  // Each line ends in a newline, the last too; no lines give an empty file.
  for (const std::string& line : lines) text += line + "\n";
  write_text(mods / "load_order.txt", text);
}

}  // namespace test_support
