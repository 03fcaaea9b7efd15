// File: qstl/mods/replaced_files.h
//
// Checks of the game files a mod replaces, run on each file's bytes after
// it is hashed: the versus and challenge stage lists must hold as many
// stages as the game expects, a whole replaced archive must be Yaz0 or
// RARC, and a text or ini file should hold no NUL byte and balanced braces.
// They help the user; they do not make the bytes safe for the game, whose
// own readers check what they read. Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "qstl/mods/records.h"

namespace qstl::mods {

struct ModFile;

struct StageListSummary {
  bool starts_with_count = false;  // the first token is 1 to 9 decimal digits
  int32_t stated = 0;
  int32_t blocks = 0;  // top-level "{" blocks
};

// Tokens are runs of bytes between blanks (space, 0x09..0x0D); "#" starts a
// comment to the line end; a 0 byte ends the text.
StageListSummary parse_stage_list(const uint8_t* bytes, size_t length);
// Every "{" token has its "}" and no "}" comes first.
bool braces_balance(const uint8_t* bytes, size_t length);

// Appends the findings for the file with this key (stage lists and
// archives: errors; NUL bytes and braces: warnings), each with the file's
// display path.
void check_replaced_file(std::string_view key, const ModFile& file, const uint8_t* bytes, size_t length,
                         std::vector<Issue>& issues);

}  // namespace qstl::mods
