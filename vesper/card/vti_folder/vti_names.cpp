// File: vesper/card/vti_folder/vti_names.cpp
//
// VTI file names and path occupancy.
#include <fmt/format.h>

#include <system_error>

#include "vesper/card/card_vti_folder.h"

namespace vesper::card {

// Builds the file name for a VTI entry as company-code-name.vti, checks whether a name has that
// exact form, and reports whether a path is taken. Parts that fail the length or NUL checks give
// an empty string. The checker re-runs the builder, so a change to the character replacement also
// changes which names count as canonical.
std::string make_vti_name(std::string_view game_code, std::string_view company,
                          std::string_view name) {
  if (game_code.size() != 4 || company.size() != 2 || name.size() > kNameSize) return {};
  for (std::string_view part : {game_code, company, name}) {
    if (part.find('\0') != std::string_view::npos) return {};
  }
  std::string text = fmt::format("{}-{}-{}", company, game_code, name);
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = '_';
  }
  return text + ".vti";
}

bool is_canonical_vti_name(std::string_view f) {
  // The fixed parts take 12 characters (2 + 1 + 4 + 1 + 4), which leaves 1 to 32 for the name.
  if (f.size() < 13 || f.size() > 44) return false;
  if (f[2] != '-' || f[7] != '-' || f.substr(f.size() - 4) != ".vti") return false;
  return make_vti_name(f.substr(3, 4), f.substr(0, 2), f.substr(8, f.size() - 12)) == f;
}

int32_t path_occupancy(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(path, ec);
  // Tested before ec, since a missing path can set ec too. A dangling symlink is not followed and
  // counts as existing.
  if (st.type() == std::filesystem::file_type::not_found) return kResultReady;
  if (ec) return kResultIoError;
  return kResultExist;
}

}  // namespace vesper::card
