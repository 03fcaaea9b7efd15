// Mod keys are disc paths in lower case; the disc's own tree keeps the
// letter case of its names ("/user/Tresh/arc.szs") and compares names byte
// for byte. This finds the disc's spelling of a key.
// Threads: any (the disc layer locks its table).
#pragma once

#include <string>
#include <string_view>

namespace qstl::mods {

// The disc path whose names equal the key's with A-Z lower-cased, walking
// the disc's tree part by part (an exact name is preferred when a folder
// holds several spellings); the key itself when nothing on the disc
// matches, or no disc is open.
std::string resolve_disc_path(std::string_view key);

}  // namespace qstl::mods
