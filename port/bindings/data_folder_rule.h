// The rule that picks the data folder, apart from where SDL says the
// program and its preference folder are.
#pragma once

#include <functional>
#include <string>

namespace qstl::detail {

// `base_path` when it holds a regular file "portable.txt" (a portable
// install), else what `pref_path` gives (empty when it has none). A null
// base path is not portable.
std::string data_folder_from(const char* base_path, const std::function<std::string()>& pref_path);

}  // namespace qstl::detail
