// The cut-scene list and its entries: reading "user/Jossi/movie/demos.txt"
// in its five versions and the lookups by folder.
#include "Game/MovieConfig.h"

#include <cstring>

#include "Game/StageList.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysCommonU/Stream.h"

namespace Game {

// Loads a text list of cut scenes into a chain of entries and finds entries by the start of their
// names. MovieList::load reads the whole file into memory, and read then creates one MovieConfig
// per announced entry and lets it parse itself from the shared stream. Each entry carries its own
// version tag, which decides the fields it takes from the stream, so entries of different versions
// can stand in one list.
MovieList* movieList = nullptr;

namespace {

constexpr std::uint32_t kV01 = makeFourCharId("v0.1");
constexpr std::uint32_t kV02 = makeFourCharId("v0.2");
constexpr std::uint32_t kV03 = makeFourCharId("v0.3");
constexpr std::uint32_t kV04 = makeFourCharId("v0.4");
constexpr std::uint32_t kV05 = makeFourCharId("v0.5");

// Cuts the name to 31 characters and ends it with a zero; a null source leaves the old name in
// place.
void copyName(char (&dst)[32], const char* src) {
  if (src == nullptr) return;
  std::strncpy(dst, src, sizeof dst - 1);
  dst[sizeof dst - 1] = '\0';
}

bool beginsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

MovieConfig::TParms::TParms() : TagParameters("MovieConfigTag"), mDemoName(this, "demo_name"), mFolder(this, "folder") {}

MovieConfig::MovieConfig() {
  mVersion.setID(kV05);
  mName = mDemoName;
}

MovieConfig::~MovieConfig() = default;

void MovieConfig::read(Stream& stream) {
  // The version: the token's first four characters, most significant first.
  char tag[5] = {};
  std::strncpy(tag, stream.getNextToken(), 4);
  std::uint32_t version = 0;
  // The digit that differs lands in the lowest byte, so versions compare as plain numbers: "v0.3"
  // becomes 0x76302E33, one more than "v0.2".
  for (int i = 0; i < 4; ++i) version = version << 8 | static_cast<std::uint8_t>(tag[i]);
  mVersion.setID(version);

  if (version < kV02) {
    for (char& c : mDemoName) c = static_cast<char>(stream.readByte());
    for (char& c : mFolder) c = static_cast<char>(stream.readByte());
    mDemoName[31] = '\0';
    mFolder[31] = '\0';
  } else {
    mParms.read(stream);
    copyName(mDemoName, mParms.mDemoName.mData);
    copyName(mFolder, mParms.mFolder.mData);
  }
  mStartFlags = stream.readByte();
  stream.readVector3(mStartPosition);
  mStartAngle = stream.readFloat();
  mSkipFlags = stream.readShort();
  // Values that are not kept must still be consumed, or every later field would be read from the
  // wrong place. A v0.3 entry drops two shorts here and then reads mScreenFlags; a v0.4 entry
  // keeps the first short and has no second.
  if (version >= kV01) {
    const std::uint16_t display = stream.readShort();
    if (version >= kV04) mDisplayFlags = display;
  }
  if (version >= kV01 && version <= kV03) stream.readShort();
  if (version >= kV03) mScreenFlags = stream.readShort();
  if (version >= kV05) mMessageSuspendLimit = stream.readInt();

  char* map = stream.readString(nullptr, 0);
  if (map != nullptr) {
    copyName(mMapName, map);
    if (std::strcmp(map, "nomap") == 0) {
      mCourseIndex = -1;
    } else {
      // A name that begins no course's name leaves the scene without one.
      CourseInfo* course = stageList != nullptr && map[0] != '\0' ? stageList->getCourseInfo(map) : nullptr;
      mCourseIndex = course != nullptr ? static_cast<std::int32_t>(course->mCourseIndex) : -1;
    }
    // The string was allocated by readString, and mMapName holds its own copy by now.
    QKRHeap::freeFromAnyHeap(map);
  }
}

// The argument is the prefix: "s01" matches a folder "s01_a", but "s01_a" does not match "s01". It
// must not be null, which findConfig checks beforehand.
bool MovieConfig::isFolder(const char* name) const { return beginsWith(mFolder, name); }

MovieList::MovieList() : CNode("MovieList") {}

MovieList::~MovieList() = default;

void MovieList::load() {
  std::uint32_t size = 0;
  void* file = QKRDvdRipper::loadToMainRam(kPath, nullptr, 1, 0, nullptr, 1, 0, nullptr, &size);
  if (file == nullptr) return;
  RamStream stream(file, static_cast<int>(size));
  stream.setTextMode();
  read(stream);
  QKRHeap::freeFromAnyHeap(file);
}

void MovieList::read(Stream& stream) {
  const std::int32_t count = stream.readInt();
  for (std::int32_t i = 0; i < count && !stream.atEnd(); ++i) {
    auto* entry = new MovieConfig();
    if (entry == nullptr) break;  // the heap is full
    entry->read(stream);
    mRoot.add(entry);
    // The entry is already linked at this point, so the one that met the failure stays in the list
    // with what it had read.
    if (stream.hasFailed()) break;
  }
}

MovieConfig* MovieList::findConfig(const char* folder, const char* demoName) {
  // A scene is asked for by its folder.
  if (folder == nullptr) return nullptr;
  for (CNode* node = mRoot.getChild(); node != nullptr; node = node->getNext()) {
    auto* entry = static_cast<MovieConfig*>(node);
    if (!entry->isFolder(folder)) continue;
    // The first match in list order wins, and a null demoName accepts any scene in the folder.
    if (demoName == nullptr || beginsWith(entry->mDemoName, demoName)) return entry;
  }
  return nullptr;
}

int MovieList::getEntryCount() { return mRoot.getChildCount(); }

}  // namespace Game
