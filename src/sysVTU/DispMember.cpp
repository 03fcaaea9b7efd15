// Display members and the screen path rule.
#include "cw/DispMember.h"

#include <cstdio>

#include "cw/ScreenTags.h"
#include "sysVTU/System.h"

namespace cw::Screen {

namespace {
// Language index 0 to 6; index 3 and any index above 6 have no folder.
const char* const kLanguageFolders[7] = {"eng/", "fra/", "ger/", "", "ita/", "jpn/", "spa/"};
}  // namespace

bool DispMemberBase::addSubMember(DispMemberBase* sub) {
  // The record's own link goes first, whether or not the chain takes it.
  sub->mSubMember = nullptr;
  DispMemberBase* last = this;
  int count = 0;
  while (last->mSubMember != nullptr && count < kMaxSubMembers) {
    last = last->mSubMember;
    ++count;
  }
  if (count >= kMaxSubMembers) return false;
  last->mSubMember = sub;
  return true;
}

DispMemberBase* DispMemberBase::getSubMember(std::uint32_t owner, std::uint32_t member) {
  DispMemberBase* m = mSubMember;
  for (int i = 0; m != nullptr && i < kMaxSubMembers; m = m->mSubMember, ++i) {
    if (m->isId(owner, member)) return m;
  }
  return nullptr;
}

void DispMemberBase::getMemberIdText(char out[9]) const { tagToText(getMemberID(), out); }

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
  const std::uint32_t language = sys != nullptr ? sys->mLanguage : 0;
  const char* folder = language <= 6 ? kLanguageFolders[language] : "";
  std::snprintf(destination, size, "/new_screen/%s%s", folder, name);
}

}  // namespace cw::Screen
