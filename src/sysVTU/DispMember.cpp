// Display members and the screen path rule.
#include "cw/DispMember.h"

#include <cstdio>

#include "sysVTU/System.h"

namespace cw::Screen {

namespace {
// Language index 0 to 6; Dutch has no folder of its own.
const char* const kLanguageFolders[7] = {"eng/", "fra/", "ger/", "", "ita/", "jpn/", "spa/"};
}  // namespace

DispMemberBase* DispMemberBase::getSubMember(std::uint32_t owner, std::uint32_t member) {
  int guard = 0;
  for (DispMemberBase* m = this; m != nullptr && guard < 64; m = m->mSubMember, ++guard) {
    if (m->isId(owner, member)) return m;
  }
  return nullptr;
}

void DispMemberBase::idText(std::uint32_t id, char out[5]) {
  int n = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>(id >> shift);
    if (c != '\0') out[n++] = c;
  }
  out[n] = '\0';
}

void makeScreenPath(char* destination, std::uint32_t size, const char* name) {
  if (name[0] == '/') {
    std::snprintf(destination, size, "%s", name);
    return;
  }
  const std::uint32_t language = sys != nullptr && sys->mLanguage <= 6 ? sys->mLanguage : 0;
  std::snprintf(destination, size, "/new_screen/%s%s", kLanguageFolders[language], name);
}

}  // namespace cw::Screen
