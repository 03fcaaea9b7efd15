// The archive base: mounting, table checks, name keys and lookups.
#include "Quarto/QKernel/QKRArchive.h"

#include <cctype>
#include <cstring>
#include <new>

#include "Quarto/QKernel/QKRAramArchive.h"
#include "Quarto/QKernel/QKRCompArchive.h"
#include "Quarto/QKernel/QKRDvdArchive.h"
#include "Quarto/QKernel/QKRDvdFile.h"
#include "Quarto/QKernel/QKRMemArchive.h"
#include "qstl/dvd/dvd.h"
#include "qstl/mods/archive_overrides.h"

// Mounts archives and finds, loads and releases the files in them. Mounting first looks for an
// archive already mounted from the same entry and heap, and otherwise builds one of four kinds.
// The header and tables are converted and bounds-checked before the archive joins the volume list,
// and the lookups rely on those checks. A path, name, type, id or index is resolved to a table
// entry, whose data then goes through fetch or fetchInto. The current archive and directory are
// shared by all archives.
qstl::byteswap::ArchiveOverrides* QKRArchive::sOverrides = nullptr;

namespace {

// These flags sit in the top byte of flags_and_name, and the low 24 bits are the name's offset.
// 0x11000025 has flags 0x11 and its name at 0x25.
constexpr std::uint8_t kFlagFile = 0x01;
constexpr std::uint8_t kFlagDirectory = 0x02;
constexpr std::uint8_t kFlagCompressed = 0x04;
constexpr std::uint8_t kFlagYaz0 = 0x80;

std::uint8_t flagsOf(const QKRArchive::SEntry* entry) {
  return static_cast<std::uint8_t>(entry->flags_and_name >> 24);
}

// Does no byte swapping, so it is for fields that the converter has already put in host order.
// Copying avoids any alignment demand on the pointer.
std::uint32_t archiveU32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void* allocateForConverter(void* heap, std::uint64_t size, std::uint32_t alignment) {
  // The heap takes a 32-bit size, so a larger request is refused rather than cut down to a small
  // block.
  if (size > 0xFFFF'FFFFu) return nullptr;
  return QKRHeap::allocFrom(static_cast<std::uint32_t>(size), static_cast<int>(alignment),
                            static_cast<QKRHeap*>(heap));
}

// Fills the key from `text` up to its end or, with `atSlash`, up to its
// first "/"; returns where it stopped.
const char* fillNameKey(QKRArchive::NameKey* key, const char* text, bool atSlash) {
  // The hash is multiplied by 3 before each letter is added, modulo 65536: "ab" gives 97 * 3 + 98
  // = 389, and "abc" gives 389 * 3 + 99 = 1266.
  std::uint16_t hash = 0;
  std::uint32_t length = 0;
  const char* p = text;
  for (; *p != 0 && !(atSlash && *p == '/'); ++p, ++length) {
    // Lowercasing makes the search side case-insensitive. The table's own names are compared as
    // stored.
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    hash = static_cast<std::uint16_t>(hash * 3 + static_cast<signed char>(c));
    // Text beyond 256 characters isn't stored, but it still counts in the hash and the length.
    if (length < 256) key->mText[length] = c;
  }
  key->mText[length < 256 ? length : 256] = 0;
  key->mHash = hash;
  key->mLength = static_cast<std::uint16_t>(length);
  return p;
}

}  // namespace

QKRArchive::QKRArchive(std::uint32_t entry, MountMode mode) {
  mMountMode = mode;
  // Starts at one for the mount that creates the archive; findMounted adds one for each reuse.
  mMountCount = 1;
  mIsMounted = false;
  QKRHeap* holder = QKRHeap::findFromRoot(this);
  // The archive allocates from the heap that holds it, or from the current heap if it lies in
  // none.
  mHeap = holder != nullptr ? holder : QKRHeap::getCurrentHeap();
  mEntryNumber = entry;
  // The first archive made becomes the current one, at its root directory, so relative paths have
  // a starting point.
  if (sCurrentLoader == nullptr) {
    sCurrentLoader = this;
    sCurrentDirectory = 0;
  }
}

QKRArchive::~QKRArchive() {
  // A failed mount never reached the volume list, so there is nothing to remove.
  if (mIsMounted) getVolumeList().remove(&mLoaderLink);
  mIsMounted = false;
}

void QKRArchive::freeTables() {
  if (mEntries != nullptr) QKRHeap::free(mEntries, nullptr);
  if (mExpandedSizes != nullptr) QKRHeap::free(mExpandedSizes, nullptr);
  // Null pointers make a second call do nothing and tell the lookups that test mEntries that the
  // table is gone.
  mEntries = nullptr;
  mExpandedSizes = nullptr;
}

// ---- mounting ----------------------------------------------------------------

QKRArchive* QKRArchive::mount(const char* path, MountMode mode, QKRHeap* heap, int direction) {
  const std::int32_t entry = qstl::dvd::path_to_entry(path);
  if (entry < 0) return nullptr;
  return mountEntry(entry, mode, heap, direction);
}

QKRArchive* QKRArchive::mountEntry(std::int32_t entry, MountMode mode, QKRHeap* heap,
                                   int direction) {
  // A match is returned whatever mode it was mounted with, so the requested mode counts just for a
  // new archive.
  if (QKRArchive* found = findMounted(static_cast<std::uint32_t>(entry), heap)) return found;
  const int alignment = direction == 1 ? 4 : -4;
  QKRArchive* archive = nullptr;
  switch (mode) {
    case kMountMem:
      archive = new (heap, alignment) QKRMemArchive(entry, direction);
      break;
    case kMountDvd:
      archive = new (heap, alignment) QKRDvdArchive(entry, direction);
      break;
    case kMountAram:
      archive = new (heap, alignment) QKRAramArchive(entry, direction);
      break;
    case kMountComp:
      archive = new (heap, alignment) QKRCompArchive(entry, direction);
      break;
    default:
      return nullptr;
  }
  if (archive == nullptr) return nullptr;
  // A constructor can't return an error, so it leaves kMountFailed in the mode and the object is
  // deleted here.
  if (archive->mMountMode == kMountFailed) {
    QKRDelete(archive);
    return nullptr;
  }
  return archive;
}

QKRArchive* QKRArchive::mountMemory(void* image, std::uint32_t size, QKRHeap* heap,
                                    int direction) {
  if (image == nullptr) return nullptr;
  // The low 32 bits of the image's address take the place of the disc entry number when looking
  // for an earlier mount.
  const auto entry = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(image));
  if (QKRArchive* found = findMounted(entry, heap)) return found;
  QKRArchive* archive = new (heap, direction == 1 ? 4 : -4) QKRMemArchive(image, size);
  if (archive == nullptr) return nullptr;
  if (archive->mMountMode == kMountFailed) {
    QKRDelete(archive);
    return nullptr;
  }
  return archive;
}

QKRArchive* QKRArchive::findMounted(std::uint32_t entry, QKRHeap* heap) {
  // A null heap means the current one. The same entry mounted in another heap doesn't match and is
  // mounted again.
  if (heap == nullptr) heap = QKRHeap::getCurrentHeap();
  for (QSUPtrLink* link = getVolumeList().getFirst(); link != nullptr; link = link->getNext()) {
    auto* loader = static_cast<QKRFileLoader*>(link->getObject());
    if (loader->getVolumeType() != kTypeArchive) continue;
    auto* archive = static_cast<QKRArchive*>(loader);
    if (archive->mEntryNumber == entry && archive->mHeap == heap) {
      ++archive->mMountCount;
      return archive;
    }
  }
  return nullptr;
}

void* QKRArchive::findTypedResource(std::uint32_t type, const char* name, QKRArchive* archive) {
  // With an archive given, the search stays in it. Otherwise the mounted archives are tried until
  // one delivers data, newest first, because completeMount puts new ones at the front.
  if (archive != nullptr) return archive->loadByName(type, name);
  for (QSUPtrLink* link = getVolumeList().getFirst(); link != nullptr; link = link->getNext()) {
    auto* loader = static_cast<QKRFileLoader*>(link->getObject());
    if (loader->getVolumeType() != kTypeArchive) continue;
    if (void* data = loader->loadByName(type, name)) return data;
  }
  return nullptr;
}

bool QKRArchive::parseHeader(std::uint8_t* header, std::uint64_t fileSize) {
  // Converts the 32 bytes in place, so the reads below see host-order values.
  const auto converted = qstl::byteswap::convert_archive_header({header, 32});
  if (converted.outcome == qstl::byteswap::Outcome::not_recognised || !converted.ok()) {
    mMountMode = kMountFailed;
    return false;
  }
  mHeaderSize = archiveU32(header + 0x08);
  mInfoSize = archiveU32(header + 0x0C);
  mDataSize = archiveU32(header + 0x10);
  mMramSize = archiveU32(header + 0x14);
  mAramSize = archiveU32(header + 0x18);
  // Summed in 64 bits: in 32 bits, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass the size check.
  const std::uint64_t end = std::uint64_t{mHeaderSize} + mInfoSize + mDataSize;
  // The info block must hold its six counts and offsets; the parts of the
  // data area must lie inside it; a known file size bounds everything.
  if (mHeaderSize < 32 || mInfoSize < 0x20 ||
      std::uint64_t{mMramSize} + mAramSize > mDataSize ||
      (fileSize != 0 && end > fileSize)) {
    mMountMode = kMountFailed;
    return false;
  }
  return true;
}

bool QKRArchive::readHeader(QKRDvdFile* file, int alignment, std::uint32_t* kind) {
  *kind = 0;
  QKRHeap* system = QKRHeap::getSystemHeap();
  auto* header = static_cast<std::uint8_t*>(QKRHeap::allocFrom(32, alignment, system));
  if (header == nullptr) return false;
  std::uint32_t got = 0;
  bool ok = QKRDvdRipper::loadFileToMainRam(file, header, 1, 32, nullptr, 1, 0, kind, &got) !=
                nullptr &&
            got == 32;
  // For a compressed file the size on disc says nothing about the expanded archive, so 0 is passed
  // and the file-size bound is skipped.
  const std::uint64_t fileSize = *kind == 0 ? static_cast<std::uint32_t>(file->fileSize()) : 0;
  ok = ok && parseHeader(header, fileSize);
  QKRHeap::free(header, nullptr);
  return ok;
}

bool QKRArchive::setUpTables(std::uint8_t* info) {
  qstl::byteswap::ArchiveMount mount;
  mount.info = {info, mInfoSize};
  // The cast needs the values of MountMode and ArchiveKind to agree.
  mount.kind = static_cast<qstl::byteswap::ArchiveKind>(mMountMode);
  mount.disc_entry = static_cast<std::int32_t>(mEntryNumber);
  mount.heap = mHeap != nullptr ? mHeap : QKRHeap::getSystemHeap();
  mount.allocate = &allocateForConverter;
  // The mods' installed sets unless a test put its own in place.
  mount.overrides = sOverrides != nullptr ? sOverrides : &qstl::mods::archive_override_source();
  const auto converted = qstl::byteswap::convert_archive_tables(mount);
  if (!converted.ok() || converted.outcome == qstl::byteswap::Outcome::not_recognised ||
      mount.file_table == nullptr) {
    // Conversion may fail after it has allocated the file table, which no member points to yet.
    if (mount.file_table != nullptr) QKRHeap::free(mount.file_table, nullptr);
    mMountMode = kMountFailed;
    return false;
  }
  mInfo = info;
  mNodes = reinterpret_cast<SNode*>(mount.directory_nodes);
  mStrings = mount.string_table;
  mEntries = mount.file_table;
  mNodeCount = archiveU32(info + 0x00);
  mFileCount = archiveU32(info + 0x08);
  mStringSize = archiveU32(info + 0x10);
  // Every node's entries and every name must lie inside the tables.
  bool ok = mNodeCount > 0;
  for (std::uint32_t n = 0; ok && n < mNodeCount; ++n) {
    const SNode& node = mNodes[n];
    // The lookup loops add these two numbers in 32 bits without a check and index mEntries
    // directly, so a bad range has to be caught here, with a sum that can't wrap.
    ok = std::uint64_t{node.mFirstIndex} + node.mCount <= mFileCount &&
         nameAt(node.mNameOffset) != nullptr;
  }
  for (std::uint32_t e = 0; ok && e < mFileCount; ++e) {
    ok = nameAt(mEntries[e].flags_and_name & 0x00FF'FFFFu) != nullptr;
  }
  if (!ok) {
    freeTables();
    mMountMode = kMountFailed;
    return false;
  }
  return true;
}

void QKRArchive::completeMount() {
  mVolumeType = kTypeArchive;
  // Needs a successful setUpTables, which guarantees at least one node and a valid name for it.
  mVolumeName = nameAt(mNodes[0].mNameOffset);
  getVolumeList().prepend(&mLoaderLink);
  mIsMounted = true;
}

bool QKRArchive::makeExpandedSizeTable(bool skipMainRam) {
  bool needed = false;
  for (std::uint32_t e = 0; e < mFileCount && !needed; ++e) {
    const std::uint8_t flags = flagsOf(&mEntries[e]);
    // Looks for a file that is compressed. Flags 0x15 count normally, but not with skipMainRam,
    // because 0x10 is set.
    needed = (flags & kFlagFile) != 0 && (flags & kFlagCompressed) != 0 &&
             !(skipMainRam && (flags & 0x10) != 0);
  }
  // True with no table means that none was needed, so users of mExpandedSizes must test it for
  // null.
  if (!needed) return true;
  mExpandedSizes = static_cast<std::uint32_t*>(QKRHeap::allocFrom(mFileCount * 4, 0, mHeap));
  return mExpandedSizes != nullptr;
}

// ---- names -------------------------------------------------------------------

const char* QKRArchive::nameAt(std::uint32_t offset) const {
  if (mStrings == nullptr || offset >= mStringSize) return nullptr;
  // The terminator must lie inside the table too, or a string function would run past its end. The
  // caller gets null instead of an open-ended name.
  const void* end = std::memchr(mStrings + offset, 0, mStringSize - offset);
  return end != nullptr ? mStrings + offset : nullptr;
}

// Takes the whole text as one name, so a "/" in it is treated as an ordinary character.
void QKRArchive::makeNameKey(NameKey* key, const char* name) { fillNameKey(key, name, false); }

const char* QKRArchive::makePathKey(NameKey* key, const char* path) {
  const char* p = fillNameKey(key, path, true);
  // For "a/b/c" the key is "a" and "b/c" is returned. Null says that this was the last part.
  return *p == '/' ? p + 1 : nullptr;
}

bool QKRArchive::matches(const SEntry* entry, const NameKey& key) const {
  // The hash rules out most entries cheaply; names can share a hash, so the text comparison
  // decides.
  if (entry->name_hash != key.mHash) return false;
  const char* name = nameAt(entry->flags_and_name & 0x00FF'FFFFu);
  return name != nullptr && std::strcmp(name, key.mText) == 0;
}

std::uint32_t QKRArchive::compressionOf(const SEntry* entry) {
  const std::uint8_t flags = flagsOf(entry);
  // The Yaz0 bit counts only together with the compressed bit: flags 0x85 give 2, 0x05 give 1, and
  // 0x80 alone gives 0.
  if ((flags & kFlagCompressed) == 0) return 0u;
  return (flags & kFlagYaz0) != 0 ? 2u : 1u;
}

// ---- lookups -----------------------------------------------------------------

QKRArchive::SNode* QKRArchive::resolveDirectory(const char* path, std::uint32_t node) {
  if (node >= mNodeCount) return nullptr;
  // A null path names the node itself. This is also where the recursion ends, once the last part
  // has been matched.
  if (path == nullptr) return &mNodes[node];
  NameKey key;
  const char* rest = makePathKey(&key, path);
  const SNode& dir = mNodes[node];
  for (std::uint32_t i = dir.mFirstIndex; i < dir.mFirstIndex + dir.mCount; ++i) {
    SEntry* entry = &mEntries[i];
    if (!matches(entry, key)) continue;
    // In a directory's entry, data_offset holds the index of its node, not a position in the data.
    // The recursive call checks that index against mNodeCount.
    if ((flagsOf(entry) & kFlagDirectory) != 0) return resolveDirectory(rest, entry->data_offset);
    return nullptr;
  }
  return nullptr;
}

QKRArchive::SEntry* QKRArchive::findPathEntry(const char* path, std::uint32_t node) {
  if (path == nullptr || node >= mNodeCount) return nullptr;
  NameKey key;
  const char* rest = makePathKey(&key, path);
  const SNode& dir = mNodes[node];
  for (std::uint32_t i = dir.mFirstIndex; i < dir.mFirstIndex + dir.mCount; ++i) {
    SEntry* entry = &mEntries[i];
    if (!matches(entry, key)) continue;
    if ((flagsOf(entry) & kFlagDirectory) != 0) {
      // A path that ends at a directory gives null, so callers get a file or nothing and needn't
      // test the directory flag.
      return rest != nullptr ? findPathEntry(rest, entry->data_offset) : nullptr;
    }
    // A file with more path after it, as in "file/x", is not found.
    return rest == nullptr ? entry : nullptr;
  }
  return nullptr;
}

QKRArchive::SNode* QKRArchive::directoryOfType(std::uint32_t type) {
  for (std::uint32_t n = 0; n < mNodeCount; ++n) {
    if (mNodes[n].mType == type) return &mNodes[n];
  }
  return nullptr;
}

QKRArchive::SEntry* QKRArchive::findTypedEntry(std::uint32_t type, const char* name) {
  // Type 0 finds nothing here; loadByName and readByName send it to findNamedEntry instead.
  if (type == 0) return nullptr;
  NameKey key;
  makeNameKey(&key, name);
  SNode* dir = directoryOfType(type);
  if (dir == nullptr) return nullptr;
  for (std::uint32_t i = dir->mFirstIndex; i < dir->mFirstIndex + dir->mCount; ++i) {
    if (matches(&mEntries[i], key)) return &mEntries[i];
  }
  return nullptr;
}

QKRArchive::SEntry* QKRArchive::findNamedEntry(const char* name) {
  NameKey key;
  makeNameKey(&key, name);
  // Covers the entries of all directories in table order, so the first of several equal names
  // wins. Directories can match too, and the callers that load have to reject them.
  for (std::uint32_t i = 0; i < mFileCount; ++i) {
    if (matches(&mEntries[i], key)) return &mEntries[i];
  }
  return nullptr;
}

QKRArchive::SEntry* QKRArchive::findEntryByData(const void* data) {
  // An entry with nothing loaded has address 0, so a null pointer would match it if it weren't
  // refused.
  if (data == nullptr || mEntries == nullptr) return nullptr;
  const auto address = reinterpret_cast<std::uintptr_t>(data);
  for (std::uint32_t i = 0; i < mFileCount; ++i) {
    if (mEntries[i].data_address == address) return &mEntries[i];
  }
  return nullptr;
}

QKRArchive::SEntry* QKRArchive::findEntryById(std::uint32_t id) {
  if (id == 0xFFFF || mEntries == nullptr) return nullptr;
  // Tries the id as an index first, which succeeds at once where ids follow table order. If entry
  // 5 has another id, or isn't a file, the scan below looks for id 5.
  if (id < mFileCount && mEntries[id].id == id && (flagsOf(&mEntries[id]) & kFlagFile) != 0) {
    return &mEntries[id];
  }
  for (std::uint32_t i = 0; i < mFileCount; ++i) {
    if (mEntries[i].id == id && (flagsOf(&mEntries[i]) & kFlagFile) != 0) return &mEntries[i];
  }
  return nullptr;
}

QKRArchive::SEntry* QKRArchive::entryAt(std::uint32_t index) {
  return mEntries != nullptr && index < mFileCount ? &mEntries[index] : nullptr;
}

bool QKRArchive::dirEntryAt(std::uint32_t index, SDirEntry* out) {
  SEntry* entry = entryAt(index);
  if (entry == nullptr) return false;
  out->mFlags = flagsOf(entry);
  out->mId = entry->id;
  out->mName = nameAt(entry->flags_and_name & 0x00FF'FFFFu);
  return true;
}

// A directory entry has no data: loading one gives nothing.
void* QKRArchive::loadByIndex(std::uint32_t index) {
  SEntry* entry = entryAt(index);
  if (entry == nullptr || (flagsOf(entry) & kFlagDirectory) != 0) return nullptr;
  return fetch(entry, nullptr);
}

std::uint32_t QKRArchive::readById(void* buffer, std::uint32_t bufferSize, std::uint32_t id) {
  SEntry* entry = findEntryById(id);
  if (entry == nullptr) return 0;
  std::uint32_t n = 0;
  fetchInto(buffer, bufferSize, entry, &n);
  // Stays 0 unless fetchInto sets it, so a missing entry and an empty read look alike to the
  // caller.
  return n;
}

bool QKRArchive::changeDirectory(const char* path) {
  if (path == nullptr) return false;
  // "/" becomes a null path and gives node 0, the root. "/a" loses its slash before the search,
  // and other paths start from the current directory.
  SNode* node = path[0] == '/' ? resolveDirectory(path[1] != 0 ? path + 1 : nullptr, 0)
                               : resolveDirectory(path, sCurrentDirectory);
  // A failed change leaves the current archive and directory as they were.
  if (node == nullptr) return false;
  sCurrentLoader = this;
  sCurrentDirectory = static_cast<std::uint32_t>(node - mNodes);
  return true;
}

void* QKRArchive::loadByPath(const char* path) {
  if (path == nullptr) return nullptr;
  SEntry* entry = path[0] == '/' ? findPathEntry(path + 1, 0) : findPathEntry(path, sCurrentDirectory);
  return entry != nullptr ? fetch(entry, nullptr) : nullptr;
}

void* QKRArchive::loadByName(std::uint32_t type, const char* name) {
  if (name == nullptr) return nullptr;
  // Type 0 or 0x3F3F3F3F searches the whole table; another type limits the search to the first
  // directory of that type.
  SEntry* entry = type == 0 || type == 0x3F3F3F3F ? findNamedEntry(name) : findTypedEntry(type, name);
  if (entry == nullptr || (flagsOf(entry) & kFlagDirectory) != 0) return nullptr;
  return fetch(entry, nullptr);
}

std::uint32_t QKRArchive::readByName(void* buffer, std::uint32_t bufferSize, std::uint32_t type,
                                     const char* name) {
  if (name == nullptr) return 0;
  SEntry* entry = type == 0 || type == 0x3F3F3F3F ? findNamedEntry(name) : findTypedEntry(type, name);
  if (entry == nullptr || (flagsOf(entry) & kFlagDirectory) != 0) return 0;
  std::uint32_t n = 0;
  fetchInto(buffer, bufferSize, entry, &n);
  return n;
}

std::uint32_t QKRArchive::readByPath(void* buffer, std::uint32_t bufferSize, const char* path) {
  if (path == nullptr) return 0;
  SEntry* entry = path[0] == '/' ? findPathEntry(path + 1, 0) : findPathEntry(path, sCurrentDirectory);
  if (entry == nullptr) return 0;
  std::uint32_t n = 0;
  fetchInto(buffer, bufferSize, entry, &n);
  return n;
}

void QKRArchive::releaseAll() {
  // An archive mounted from memory keeps its addresses, so the call does nothing for it.
  if (mMountMode == kMountMem || mInfo == nullptr || mEntries == nullptr) return;
  for (std::uint32_t i = 0; i < mFileCount; ++i) {
    if (mEntries[i].data_address != 0) {
      // Pointers handed out earlier for these entries become invalid.
      QKRHeap::free(reinterpret_cast<void*>(mEntries[i].data_address), mHeap);
      mEntries[i].data_address = 0;
    }
  }
}

bool QKRArchive::release(void* data) {
  SEntry* entry = findEntryByData(data);
  if (entry == nullptr) return false;
  // Clearing the address stops a later release or releaseAll from freeing the same data twice.
  entry->data_address = 0;
  QKRHeap::free(data, mHeap);
  return true;
}

bool QKRArchive::detach(void* data) {
  SEntry* entry = findEntryByData(data);
  if (entry == nullptr) return false;
  // The archive forgets the data without freeing it, so the caller now has to free it.
  entry->data_address = 0;
  return true;
}

std::int32_t QKRArchive::dataSize(const void* data) {
  SEntry* entry = findEntryByData(data);
  // -1 marks data that this archive doesn't know, which keeps it apart from an entry of size 0.
  return entry != nullptr ? static_cast<std::int32_t>(entry->data_size) : -1;
}

std::uint32_t QKRArchive::countEntries(const char* path) {
  if (path == nullptr) return 0;
  SNode* node = path[0] == '/' ? resolveDirectory(path[1] != 0 ? path + 1 : nullptr, 0)
                               : resolveDirectory(path, sCurrentDirectory);
  // Counts the directory's own entries, subdirectories among them, but not what lies inside those.
  return node != nullptr ? node->mCount : 0;
}

QKRFileFinder* QKRArchive::openFinder(const char* path) {
  if (path == nullptr) return nullptr;
  SNode* node = path[0] == '/' ? resolveDirectory(path[1] != 0 ? path + 1 : nullptr, 0)
                               : resolveDirectory(path, sCurrentDirectory);
  if (node == nullptr) return nullptr;
  // The finder is a new object for the caller to delete. It reads from this archive, which must
  // outlive it.
  return new (QKRHeap::getSystemHeap(), 0)
      QKRArcFinder(this, static_cast<std::int32_t>(node->mFirstIndex), node->mCount);
}

std::uint32_t QKRArchive::expandedSize(const void* data) {
  // For unknown data the -1 becomes 0xFFFFFFFF, so test for that before using it as a size.
  return static_cast<std::uint32_t>(dataSize(data));
}

void QKRArchive::setExpandedSizeOf(SEntry* entry, std::uint32_t size) {
  // An entry before the table gives a negative difference, which becomes a huge unsigned number
  // and fails the range check.
  const auto index = static_cast<std::uint64_t>(entry - mEntries);
  if (mExpandedSizes != nullptr && entry >= mEntries && index < mFileCount) mExpandedSizes[index] = size;
}

std::uint32_t QKRArchive::expandedSizeOf(SEntry* entry) {
  const auto index = static_cast<std::uint64_t>(entry - mEntries);
  if (mExpandedSizes != nullptr && entry >= mEntries && index < mFileCount) return mExpandedSizes[index];
  // Zero can also mean that there is no table or that the entry lies outside it.
  return 0;
}

// ---- finders -----------------------------------------------------------------

QKRFileFinder::~QKRFileFinder() = default;

QKRArcFinder::QKRArcFinder(QKRArchive* archive, std::int32_t first, std::int32_t count)
    : mArchive(archive), mFirst(first), mLast(first + count - 1), mNext(first) {
  mFound = count > 0;
  // The first entry is loaded at once, so a caller reads it before calling findNext. An empty
  // directory leaves mFound false.
  findNext();
}

bool QKRArcFinder::findNext() {
  if (!mFound) return false;
  if (mNext > mLast) {
    // Once cleared, the flag makes later calls return false straight away.
    mFound = false;
    return false;
  }
  QKRArchive::SDirEntry entry;
  mFound = mArchive->dirEntryAt(static_cast<std::uint32_t>(mNext), &entry);
  if (mFound) {
    // Points into the archive's string table and is not a copy.
    mName = entry.mName;
    mId = entry.mId;
    mFlags = entry.mFlags;
    mIsDirectory = (entry.mFlags & kFlagDirectory) != 0;
  }
  mIndex = mNext;
  // mIndex stays on the entry just read while mNext moves ahead: after the constructor with first
  // 10, they are 10 and 11.
  ++mNext;
  return mFound;
}
