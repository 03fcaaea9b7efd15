// The user-data folder: settings, saves, logs, mods and net logs live here.
#pragma once

#include <string>

namespace qstl {

// The executable's folder when a file "portable.txt" lies beside it,
// otherwise SDL's per-user preference folder for "qstl" (created by SDL when
// missing). Ends with a path separator; empty when neither can be had.
std::string data_folder();

// Joins the data folder (or "." when it is empty) and a file name.
std::string data_file(const std::string& name);

}  // namespace qstl
