// Whether a disc image holds every file its file-system table lists: an
// image cut short would only show when the game reads the missing part of a
// file and gets fewer bytes than the table promised. The disc drive's open
// and the program's disc probe use the same check.
//
// Threads: any thread; holds nothing between calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vesper::dvd {

// The failure text for a raw file-system table (the fst bytes of a
// partition's NodPartitionMeta) on an image of image_size logical bytes:
// "disc image is truncated: '<path>' ends past the image's end (the file
// ends at byte N, the image has M bytes)" for the first file, in table
// order, that reaches past the image's end; empty when every file lies
// inside, and for a table that does not parse (its open reports that).
std::string truncated_image_problem(std::span<const uint8_t> fst, uint64_t image_size);

}  // namespace vesper::dvd
