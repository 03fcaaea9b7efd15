// The port's disc calls: opening and closing the user's disc image, and
// the path forms the kit and the game use, which cut a path at its last
// "//" before handing it to the disc.
// Threads: open_image and close_image belong to start-up and exit; the
// rest may be called from any thread.
#pragma once

#include <cstdint>

#include "vesper/dvd/dvd.h"
#include "vesper/dvd/file_table.h"

namespace qstl::dvd {

// Closes any open image, then opens the image at path (UTF-8) with its
// data partition, header and file table, and starts the disc reader
// thread. False on any failure: the file is missing, not a disc image, or
// has no data partition. Prints nothing.
bool open_image(const char* path);
// Stops the disc reader and closes the image; harmless when none is open.
void close_image();

// The suffix of path that starts at the last "/" of its last run of two or
// more "/": "a//b" and "a///b" give "/b". The whole path when it holds no
// such run; null for null.
const char* strip_to_last_double_slash(const char* path);
// The entry number of the stripped path, -1 when it names nothing.
int32_t path_to_entry(const char* path);
bool open(const char* path, vesper::dvd::FileInfo* file);
bool open_dir(const char* path, vesper::dvd::Dir* dir);
bool change_dir(const char* path);

}  // namespace qstl::dvd
