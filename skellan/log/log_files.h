// File: skellan/log/log_files.h
//
// Per-run log file names and the pruning of old log files in the log
// folder. Called by `init` with the log's lock held; reports its own
// failures as single lines on the given stream.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "skellan/log/log.h"

namespace skellan::log::detail {

// The path as UTF-8 bytes.
std::string path_utf8(const std::filesystem::path& path);

// "<prefix>-YYYYMMDD-HHMMSS.log" for attempt 0, and
// The path as UTF-8 bytes.
std::string path_utf8(const std::filesystem::path& path);

// "<prefix>-YYYYMMDD-HHMMSS-<attempt>.log" for later attempts, in local time.
std::string log_file_name(std::string_view prefix, std::time_t moment, unsigned attempt);

// Whether `name` is "<prefix>-" 8 digits "-" 6 digits, optionally "-" and
// one or more digits, then ".log", exactly.
bool is_log_file_name(std::string_view name, std::string_view prefix);

// Removes old log files of `options.file_prefix` and `options.prune_prefixes`
// from `directory` so that at most `max_files` - 1 remain, together no
// larger than `max_total_bytes`. Newest (greatest name) are kept.
void prune_log_files(const std::filesystem::path& directory, const Options& options,
                     std::FILE* report);

}  // namespace skellan::log::detail
