// The mail table: its reader, the read set, the day's choice and the
// recent-mail list.
#include "hd/MailTable.h"

#include <new>

#include "Quarto/QKernel/QKRHeap.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"

namespace hd::Screen {

namespace {
constexpr const char* kFile = "hdMailTable";
// The id takes 8 bytes and the other five fields one byte each, which makes 13. An icon name, when
// there is one, starts at this offset.
constexpr std::uint32_t kFixed = 13;  // id, kind, priority, voice, spare, has-icon

// The bytes are joined one at a time, highest first, so neither the host's byte order nor the
// alignment of p matters. The caller must have checked that four bytes are there.
std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
}  // namespace

MailTable::~MailTable() {
  if (mEntries != nullptr) QKRHeap::freeFromAnyHeap(mEntries);
}

// The old table is dropped before anything is checked, so a failed read leaves an empty table and
// not the previous one. The new entries reach mEntries only once every mail has parsed.
bool MailTable::read(const void* data, std::uint32_t size) {
  if (mEntries != nullptr) QKRHeap::freeFromAnyHeap(mEntries);
  mEntries = nullptr;
  mCount = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes == nullptr || size < 4) {
    Sys::panic(kFile, __LINE__, "mail_table.bin: %u bytes, no mail count", static_cast<unsigned>(size));
    return false;
  }
  const std::uint32_t count = be32(bytes);
  if (count > static_cast<std::uint32_t>(kMaxMails)) {
    Sys::panic(kFile, __LINE__, "mail_table.bin: %u mails, at most %d", static_cast<unsigned>(count), kMaxMails);
    return false;
  }
  // Every mail takes at least its fixed fields.
  if (count > (size - 4) / kFixed) {
    Sys::panic(kFile, __LINE__, "mail_table.bin: %u mails do not fit in %u bytes", static_cast<unsigned>(count),
               static_cast<unsigned>(size));
    return false;
  }
  // An empty table still asks for room for one entry, so a null result means only that memory ran
  // out.
  auto* entries = static_cast<MailEntry*>(
      QKRHeap::alloc(static_cast<std::uint32_t>(sizeof(MailEntry) * (count > 0 ? count : 1)), 8, nullptr));
  if (entries == nullptr) {
    Sys::panic(kFile, __LINE__, "mail_table.bin: no memory for %u mails", static_cast<unsigned>(count));
    return false;
  }
  std::uint32_t at = 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    // at never passes size, so the subtraction cannot wrap. The count check above allows 13 bytes
    // a mail, but a mail advances by at least 16: with 30 bytes and 2 mails it passes (26 / 13 =
    // 2), then the second mail finds only 10 bytes left and is refused here.
    if (size - at < kFixed) {
      Sys::panic(kFile, __LINE__, "mail_table.bin: mail %u cut at byte %u", static_cast<unsigned>(i),
                 static_cast<unsigned>(size));
      QKRHeap::freeFromAnyHeap(entries);
      return false;
    }
    const std::uint8_t* e = bytes + at;
    MailEntry& m = *new (&entries[i]) MailEntry();
    m.mMessageId = static_cast<std::uint64_t>(be32(e)) << 32 | be32(e + 4);
    m.mKind = e[8];
    m.mPriority = static_cast<std::int8_t>(e[9]);
    m.mVoice = e[10];
    // This points into the caller's data at the has-icon byte, with the name after it. The file
    // must therefore stay in memory as long as the entries are used.
    m.mIcon = e + 12;
    std::uint32_t length = 16;
    if (e[12] != 0) {
      // The name must end inside the file.
      std::uint32_t name = 0;
      while (at + kFixed + name < size && e[kFixed + name] != 0) ++name;
      if (at + kFixed + name >= size) {
        Sys::panic(kFile, __LINE__, "mail_table.bin: mail %u's icon name has no end", static_cast<unsigned>(i));
        QKRHeap::freeFromAnyHeap(entries);
        return false;
      }
      // Fixed fields, name and terminator are rounded up to a multiple of 4. A 2-letter name needs
      // 13 + 2 + 1 = 16 bytes and gives 16; a 3-letter name needs 17 and gives 20.
      length = 16 + ((name + 1) & ~3u);
    }
    // The last mail may end without its padding.
    at = size - at < length ? size : at + length;
  }
  mEntries = entries;
  mCount = static_cast<int>(count);
  return true;
}

// The set is one 128-bit number with its highest byte first, so mail 0 is the lowest bit of the
// last byte. Mail 10 is bit 2 of readSet[14]. A mail out of range counts as unread.
bool MailTable::isRead(const std::uint8_t readSet[16], int mail) {
  return mail >= 0 && mail < kMaxMails && (readSet[15 - mail / 8] >> (mail % 8) & 1) != 0;
}

void MailTable::markRead(std::uint8_t readSet[16], int mail) {
  if (mail < 0 || mail >= kMaxMails) return;
  readSet[15 - mail / 8] = static_cast<std::uint8_t>(readSet[15 - mail / 8] | 1 << (mail % 8));
}

// read() builds new entries, so the set has to be applied again after each read.
void MailTable::applyReadSet(const std::uint8_t readSet[16]) {
  for (int i = 0; i < mCount; ++i) mEntries[i].mRead = isRead(readSet, i) ? 1 : 0;
}

// Takes the first available mail as the one to beat and returns the first later mail that beats
// it, which need not be the highest. With priorities 3, 3, 5, 7 the second mail wins half the
// time, otherwise the 5 does; the 7 is not reached. Returns -1 when no mail is available.
int MailTable::choose(int kind) const {
  int first = -1;
  for (int i = 0; i < mCount && first < 0; ++i) {
    if (available(i, kind)) first = i;
  }
  if (first < 0) return -1;
  const int priority = mEntries[first].mPriority;
  for (int i = first + 1; i < mCount; ++i) {
    if (!available(i, kind)) continue;
    if (mEntries[i].mPriority > priority) return i;
    if (mEntries[i].mPriority == priority && static_cast<float>(qstl::rng::rand()) / 32768.0f < 0.5f) return i;
  }
  return first;
}

void pushRecentMail(std::int8_t recent[MailTable::kRecent], int mail) {
  // Moving from the back copies each slot before it is overwritten; the oldest mail drops out.
  for (int i = MailTable::kRecent - 1; i > 0; --i) recent[i] = recent[i - 1];
  recent[0] = static_cast<std::int8_t>(mail);
}

}  // namespace hd::Screen
