// File: Quarto/Q2D/Q2DNamedResource.h
//
// The program-wide list of resources known by name that the 2D loaders
// consult when a resource reference resolves to nothing: layouts, their
// pictures and materials, and texture-pattern animations. The list starts
// empty; a resource put in it is not owned, its node and name copy are.
// Game thread only.
#pragma once

#include <cstdint>

class QSURandomInputStream;

namespace Q2DNamedResources {

// Adds a node in front (the name copied); false when memory runs out.
bool add(void* resource, const char* name);
// Frees every node.
void clear();
bool empty();
// The first resource of that name; null when none (or no list).
void* find(const char* name);
// The name a reference record {kind, length, name bytes} stands for: the
// stored name for kinds 2 and 3, the part after the last "/" or "\" for
// kind 4; empty for other kinds. Written NUL-terminated into `out`
// (`capacity` bytes).
void getResourceName(const std::uint8_t* record, char* out, std::uint32_t capacity);
// Reads the record at the stream's position (kind, length, name) and
// looks its name up; the stream ends after the record.
void* findFromStream(QSURandomInputStream* stream);

}  // namespace Q2DNamedResources
