// Writes the mail table ("mail_table.bin") in its disc form for the mail
// page's tests and the reader's fuzz corpus: the count, then each mail's
// id, kind, priority, voice, a spare byte, the has-icon byte and the icon
// name padded so that entries stay 4-byte aligned. The archives the mail
// page mounts: the table's and the icons' (each icon's frames
// "<name>000.bti", "<name>001.bti", ... in its own colour).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct MailSpec {
  uint64_t message_id = 0;
  uint8_t kind = 49;
  int8_t priority = 0;
  uint8_t voice = 0;
  std::optional<std::string> icon = {};
  // Set: the has-icon byte without a name after it (a malformed entry
  // when it is the file's end).
  bool icon_flag_only = false;
};

// `count` written instead of the number of mails when given; `pad_last`
// false drops the last entry's padding.
std::vector<uint8_t> mail_table(const std::vector<MailSpec>& mails, std::optional<uint32_t> count = {},
                                bool pad_last = true);
// "mail_table.szs" holding "mail_table.bin".
std::vector<uint8_t> mail_table_archive(const std::vector<uint8_t>& table);
struct MailIcon {
  std::string name;
  int frames;
  uint32_t colour;  // 0xRRGGBBAA; frame f adds f to the blue channel
};
// "mail_icon.szs" with the frames of each icon.
std::vector<uint8_t> mail_icon_archive(const std::vector<MailIcon>& icons);

}  // namespace test_support
