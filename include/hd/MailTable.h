// File: hd/MailTable.h
//
// The mail table ("mail_table.bin", big-endian): a u32 count and the
// mails packed from byte 4, each a 64-bit message id, its kind, a signed
// priority (negative: available again once read), the announcement
// voice, a byte not read, a has-icon byte and, with an icon, the icon's
// NUL-terminated base name; an entry takes 16 bytes, with an icon
// 16 + ((name length + 1) with its two low bits cleared). The count, every
// field and every name's end are checked against the file; a table of
// more than 128 mails is refused, since the read set holds 128 bits and
// the recent list signed bytes. The entries point into the file, which
// must outlive the table. The day's choice is here too. Game thread.
#pragma once

#include <cstdint>

namespace hd::Screen {

struct MailEntry {
  std::uint64_t mMessageId = 0;
  std::uint8_t mKind = 0;
  std::int8_t mPriority = 0;
  std::uint8_t mVoice = 0;
  // The has-icon byte, the name after it.
  const std::uint8_t* mIcon = nullptr;
  std::uint8_t mRead = 0;

  // The icon's base name, or null without an icon.
  const char* iconName() const {
    return mIcon != nullptr && mIcon[0] != 0 ? reinterpret_cast<const char*>(mIcon + 1) : nullptr;
  }
};

class MailTable {
 public:
  static constexpr int kMaxMails = 128;
  static constexpr int kRecent = 20;

  MailTable() = default;
  ~MailTable();
  MailTable(const MailTable&) = delete;
  MailTable& operator=(const MailTable&) = delete;

  // Reads the table on the current heap; a malformed one is refused with
  // a panic naming the fault (false, no entries).
  bool read(const void* data, std::uint32_t size);
  // Each entry's read flag from the 128-bit read set (mail i is bit i of
  // a big-endian number: bit i % 8 of byte 15 - i / 8).
  void applyReadSet(const std::uint8_t readSet[16]);
  static bool isRead(const std::uint8_t readSet[16], int mail);
  static void markRead(std::uint8_t readSet[16], int mail);

  // The day's mail of that kind: the first unread (or negative-priority)
  // mail of the kind, unless a later such mail of higher priority comes
  // first or one of equal priority wins its coin flip (the game's
  // generator, one draw each); -1 without any.
  int choose(int kind) const;

  int getCount() const { return mCount; }
  const MailEntry& get(int i) const { return mEntries[i]; }

 private:
  bool available(int i, int kind) const {
    return mEntries[i].mKind == kind && (mEntries[i].mRead == 0 || mEntries[i].mPriority < 0);
  }

  MailEntry* mEntries = nullptr;
  int mCount = 0;
};

// Pushes the mail at the front of the recent-mail list (the last drops).
void pushRecentMail(std::int8_t recent[MailTable::kRecent], int mail);

}  // namespace hd::Screen
