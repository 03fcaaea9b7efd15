// The user-data folder: settings, saves, logs, mods and net logs live here.
#pragma once

#include <string>

namespace qstl {

// The folder "data" beside the executable (created when missing) when a
// regular file "portable.txt" lies beside it and the folder can be made;
// otherwise SDL's per-user preference folder for "qstl" (created by SDL
// when missing). Ends with a path separator; empty when neither can be
// had. Computed on the first call and kept; any thread.
std::string data_folder();

// Joins the data folder (or "." when it is empty) and a file name.
std::string data_file(const std::string& name);

}  // namespace qstl
