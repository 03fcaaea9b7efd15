// The mail table and the mail page's archives for tests.
#include "support/mail_table_writer.h"

#include <cstdio>

#include "support/layout_writer.h"
#include "support/rarc_writer.h"

namespace test_support {

// Every multi-byte number is written high byte first. An entry is 13 fixed bytes, then the icon
// name with its NUL if there is one, then zeros up to the next multiple of four.
std::vector<uint8_t> mail_table(const std::vector<MailSpec>& mails, std::optional<uint32_t> count, bool pad_last) {
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  u32(count.value_or(static_cast<uint32_t>(mails.size())));
  for (size_t i = 0; i < mails.size(); ++i) {
    const MailSpec& m = mails[i];
    const size_t start = out.size();
    u32(static_cast<uint32_t>(m.message_id >> 32));
    u32(static_cast<uint32_t>(m.message_id));
    out.push_back(m.kind);
    out.push_back(static_cast<uint8_t>(m.priority));
    out.push_back(m.voice);
    out.push_back(0);
    const bool icon = m.icon.has_value() || m.icon_flag_only;
    out.push_back(icon ? 1 : 0);
    // This wins over a given icon and skips the padding too, so the entry is 13 bytes long and a
    // mail after it starts unaligned.
    if (m.icon_flag_only) continue;
    size_t length = 16;
    if (m.icon) {
      for (char c : *m.icon) out.push_back(static_cast<uint8_t>(c));
      out.push_back(0);
      // The same as rounding 13 + name + NUL up to four: a 2-letter name fills 16 bytes exactly, a
      // 3-letter one needs 17 and gets 20.
      length = 16 + ((m.icon->size() + 1) & ~size_t{3});
    }
    if (i + 1 == mails.size() && !pad_last) continue;
    while (out.size() < start + length) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> mail_table_archive(const std::vector<uint8_t>& table) {
  RarcWriter w("arc");
  w.add("mail_table.bin", table);
  return w.build();
}

std::vector<uint8_t> mail_icon_archive(const std::vector<MailIcon>& icons) {
  RarcWriter w("arc");
  for (const MailIcon& icon : icons) {
    for (int f = 0; f < icon.frames; ++f) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%03d.bti", icon.name.c_str(), f);
      // Blue is bits 8 to 15, so 0x102030FF becomes 0x102032FF in frame 2; a sum past 255 would
      // carry into green.
      w.add(std::string("timg/") + name, timg(6, 8, 8, icon.colour + (static_cast<uint32_t>(f) << 8)));
    }
  }
  return w.build();
}

}  // namespace test_support
