// File: cw/DispMember.h
//
// Display members: the data record a scene's caller hands to the scene and
// its objects (at most 1,024 bytes), known by an owner and a member id,
// four characters each packed first character most significant. A member
// may carry a chain of sub-members that other scenes accept. The screen
// path rule of the screen archives. Game thread.
#pragma once

#include <cstdint>

namespace cw::Screen {

constexpr std::uint32_t fourCC(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

class DispMemberBase {
 public:
  virtual ~DispMemberBase() = default;
  virtual std::uint32_t getSize() const = 0;
  virtual std::uint32_t getOwnerID() const = 0;
  virtual std::uint32_t getMemberID() const = 0;

  bool isId(std::uint32_t owner, std::uint32_t member) const {
    return getOwnerID() == owner && getMemberID() == member;
  }
  // This member or the first of its sub-members with the ids, or null.
  DispMemberBase* getSubMember(std::uint32_t owner, std::uint32_t member);
  // After a byte copy: the copy's sub-member link no longer points into
  // the original.
  void fixAfterCopy() { mSubMember = nullptr; }

  // The ids as text ("CWA" and "UMMY" for the dummy; a zero byte is left out).
  static void idText(std::uint32_t id, char out[5]);

  DispMemberBase* mSubMember = nullptr;
};

// The placeholder member of a scene without data.
class DispMemberDummy : public DispMemberBase {
 public:
  static constexpr std::uint32_t kOwner = 0x00435741;  // "CWA"
  static constexpr std::uint32_t kMember = 0x554D4D59;  // "UMMY"
  std::uint32_t getSize() const override { return sizeof(DispMemberDummy); }
  std::uint32_t getOwnerID() const override { return kOwner; }
  std::uint32_t getMemberID() const override { return kMember; }
};

// Absolute names are copied; others become "/new_screen/" + the language's
// folder + the name. At most `size` - 1 characters.
void makeScreenPath(char* destination, std::uint32_t size, const char* name);

}  // namespace cw::Screen
