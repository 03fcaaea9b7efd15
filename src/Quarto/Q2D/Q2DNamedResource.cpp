// The named-resource list: a singly linked list of (resource, name)
// nodes on the kit heap, searched front to back.
#include "Quarto/Q2D/Q2DNamedResource.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QUtility/QUTNameTab.h"
#include "Quarto/support/QSUInputStream.h"

namespace {

// Keeps resources that can be looked up by name when an archive search finds nothing. add() puts a
// node with its own copy of the name at the head of one shared list, find() returns the first
// match, and clear() empties the list. Because new nodes go in front, the latest of two equal
// names wins. The resources are only pointed to, and clear() does not free them.
struct Node {
  void* resource;
  char* name;
  Node* next;
};

Node* gHead = nullptr;

}  // namespace

namespace Q2DNamedResources {

bool add(void* resource, const char* name) {
  if (name == nullptr) return false;
  const std::size_t length = std::strlen(name);
  auto* node = static_cast<Node*>(QKRHeap::alloc(sizeof(Node), 4, nullptr));
  if (node == nullptr) return false;
  auto* copy = static_cast<char*>(QKRHeap::alloc(static_cast<std::uint32_t>(length + 1), 1, nullptr));
  if (copy == nullptr) {
    // The node is not linked yet, so freeing it leaves the list as it was.
    QKRHeap::freeFromAnyHeap(node);
    return false;
  }
  std::memcpy(copy, name, length + 1);
  *node = Node{resource, copy, gHead};
  gHead = node;
  return true;
}

void clear() {
  while (gHead != nullptr) {
    Node* next = gHead->next;
    QKRHeap::freeFromAnyHeap(gHead->name);
    QKRHeap::freeFromAnyHeap(gHead);
    gHead = next;
  }
}

bool empty() { return gHead == nullptr; }

void* find(const char* name) {
  if (name == nullptr) return nullptr;
  for (const Node* n = gHead; n != nullptr; n = n->next) {
    if (std::strcmp(n->name, name) == 0) return n->resource;
  }
  return nullptr;
}

// Only global records lose their directory part: "a/b.bin" yields "b.bin". Longer names are cut to
// fit and always terminated, and other unknown kinds yield an empty string.
void getResourceName(const std::uint8_t* record, char* out, std::uint32_t capacity) {
  if (capacity == 0) return;
  out[0] = 0;
  if (record == nullptr) return;
  const std::uint8_t kind = record[0], length = record[1];
  const char* name = reinterpret_cast<const char*>(record + 2);
  std::uint32_t first = 0;
  if (kind == QUTResourceRef::kGlobal) {
    for (std::uint32_t i = 0; i < length; ++i) {
      if (name[i] == '/' || name[i] == '\\') first = i + 1;
    }
  } else if (kind != QUTResourceRef::kTyped && kind != QUTResourceRef::kNamed) {
    return;
  }
  const std::uint32_t n = std::min<std::uint32_t>(length - first, capacity - 1);
  std::memcpy(out, name + first, n);
  out[n] = 0;
}

void* findFromStream(QSURandomInputStream* stream) {
  std::uint8_t record[2 + 255];
  if (stream->read(record, 2) != 2) return nullptr;
  const std::int32_t got = stream->read(record + 2, record[1]);
  if (got != record[1] || empty()) return nullptr;
  char name[256];
  std::memcpy(name, record + 2, record[1]);
  name[record[1]] = 0;
  return find(name);
}

}  // namespace Q2DNamedResources
