// The rule that picks the data folder, apart from where SDL says the
// program and its preference folder are.
#pragma once

#include <functional>
#include <string>

namespace qstl::detail {

// With a regular file "portable.txt" in `base_path` (which ends with a
// separator) and the folder "data" beside it made or already there:
// `base_path` + "data" + the separator. Otherwise what `pref_path` gives
// (empty when it has none). A null or empty base path is not portable.
std::string data_folder_from(const char* base_path, const std::function<std::string()>& pref_path);

}  // namespace qstl::detail
