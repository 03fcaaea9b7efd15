// The cut-scene list and its entries.
#include "Game/MovieList.h"

#include <cstring>

#include "Game/StageList.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "sysCommonU/Stream.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/TagParameters.h"

namespace Game {

MovieList* movieList = nullptr;

namespace {

constexpr const char* kFile = "src\\sysVTU\\movieConfig";

// The tags compare as plain integers because the minor character is the lowest byte: version('2')
// is 0x76302E32, which is above version('1') and below version('3').
constexpr std::uint32_t version(char minor) {
  return 0x76302E00u | static_cast<std::uint8_t>(minor);  // "v0.<minor>"
}

// The first four characters of the tag, first one most significant.
std::uint32_t versionOf(const char* token) {
  std::uint32_t value = 0;
  bool ended = false;
  for (int i = 0; i < 4; ++i) {
    if (token[i] == '\0') ended = true;
    value = value << 8 | (ended ? 0u : static_cast<std::uint8_t>(token[i]));
  }
  return value;
}

// Clearing the whole array and copying at most one character less than its size keeps the name
// terminated; a long name is cut and a null one becomes empty.
void copyName(char (&to)[MovieConfig::kNameSize], const char* from) {
  std::memset(to, 0, sizeof to);
  if (from != nullptr) std::strncpy(to, from, sizeof to - 1);
}

}  // namespace

MovieConfig::~MovieConfig() = default;

void MovieConfig::read(Stream& stream) {
  const std::uint32_t tag = versionOf(stream.getNextToken());
  // Tags below v0.2 store both names as fixed runs of bytes, as long as the arrays; later ones
  // store them as named parameters. The last byte of a fixed run is overwritten so that the string
  // ends inside its array.
  if (tag < version('2')) {
    for (char& c : mDemoName) c = static_cast<char>(stream.readByte());
    for (char& c : mFolder) c = static_cast<char>(stream.readByte());
    mDemoName[kNameSize - 1] = '\0';
    mFolder[kNameSize - 1] = '\0';
  } else {
    TagParameters names("MovieConfigNames");
    StringTagParm demoName(&names, "demo_name");
    StringTagParm folder(&names, "folder");
    names.read(stream);
    copyName(mDemoName, demoName.mData);
    copyName(mFolder, folder.mData);
  }
  mStartFlags = stream.readByte();
  stream.readVector3(mStartPosition);
  mStartAngle = stream.readFloat();
  mSkipFlags = stream.readShort();
  // The fields have no names, so a value that is not wanted must still be read to keep the rest
  // aligned. A v0.2 entry has two shorts here, both dropped; v0.3 has three and keeps the last as
  // screen flags; v0.4 has two and keeps both.
  if (tag >= version('1')) {
    const std::uint16_t display = stream.readShort();
    if (tag >= version('4')) mWorldDisplayFlags = display;
  }
  if (tag >= version('1') && tag <= version('3')) stream.readShort();
  if (tag >= version('3')) mScreenFlags = stream.readShort();
  if (tag >= version('5')) mMessageSuspendLimit = stream.readInt();

  char map[64];
  stream.readString(map, sizeof map - 1);
  // The index stays -1 for "nomap", an empty name, a missing stage list or a course that the list
  // does not know.
  mCourseIndex = -1;
  if (std::strcmp(map, "nomap") != 0 && stageList != nullptr && map[0] != '\0') {
    if (CourseInfo* course = stageList->getCourseInfo(map)) {
      mCourseIndex = static_cast<std::int32_t>(course->mCourseIndex);
    }
  }
}

// Compares just the length of the given name, so "s01" also matches a folder called "s01_a". The
// name must not be null.
bool MovieConfig::isFolder(const char* name) const {
  return std::strncmp(mFolder, name, std::strlen(name)) == 0;
}

MovieList::MovieList() : CNode("MovieList") {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(kPath, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) return;
  RamStream stream(file, static_cast<int>(size));
  stream.setTextMode();
  read(stream);
  // The entries hold their names in arrays of their own, so the file buffer can go as soon as it
  // is parsed.
  QKRHeap::freeFromAnyHeap(file);
}

MovieList::~MovieList() {
  // Each entry is unlinked before it is deleted, so getChild() moves on to the next one and the
  // loop ends.
  while (CNode* entry = mRoot.getChild()) {
    entry->remove();
    delete static_cast<MovieConfig*>(entry);
  }
}

void MovieList::read(Stream& stream) {
  const int count = stream.readInt();
  // An entry takes a dozen tokens or more: a count beyond half the bytes
  // left cannot be.
  const int remaining = stream.getRemaining();
  // With 40 bytes left, a count of 20 passes and 21 is refused. A negative remainder skips this
  // test, and a count of 0 is an empty list, not an error.
  if (count <= 0 || (remaining >= 0 && count > remaining / 2)) {
    if (count != 0) Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  for (int i = 0; i < count && !stream.atEnd(); ++i) {
    auto* entry = new MovieConfig();
    if (entry == nullptr) return;
    entry->read(stream);
    // An entry cut short is discarded while those before it stay, and mCount matches the entries
    // in the list.
    if (stream.hasFailed()) {
      delete entry;
      return;
    }
    mRoot.add(entry);
    ++mCount;
  }
}

// The first match in file order wins. A null demoName accepts any entry of the folder; otherwise
// it is compared as a prefix, as the folder is.
MovieConfig* MovieList::findConfig(const char* folder, const char* demoName) {
  for (CNode* node = mRoot.getChild(); node != nullptr; node = node->getNext()) {
    auto* entry = static_cast<MovieConfig*>(node);
    if (!entry->isFolder(folder)) continue;
    if (demoName != nullptr && std::strncmp(entry->mDemoName, demoName, std::strlen(demoName)) != 0) continue;
    return entry;
  }
  return nullptr;
}

}  // namespace Game
