// Writes mods folders for the mods tests: a "load_order.txt" and one folder
// per mod with its "mod.json" and the files it lists.
//
//   test_support::write_mod(mods / "a", "a", "1.0.0", {{"files/x.txt", "abc"}});
//   test_support::write_load_order(mods, {"a", "-b"});
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// mod.json text with the id, version and listed paths (escaped as JSON).
std::string mod_json_text(const std::string& id, const std::string& version, const std::vector<std::string>& files);
// The folder, its mod.json listing every file in the given order, and the
// files themselves (path below the mod folder, bytes).
void write_mod(const std::filesystem::path& folder, const std::string& id, const std::string& version,
               const std::vector<std::pair<std::string, std::string>>& files);
// "load_order.txt" with one line per item ("-id" keeps a mod off).
void write_load_order(const std::filesystem::path& mods, const std::vector<std::string>& lines);
// Writes bytes to a file, creating its folders.
void write_text(const std::filesystem::path& path, const std::string& bytes);

}  // namespace test_support
