// File: cw/DispMember.h
//
// Display members: the data record a game state hands to a 2D scene and its
// objects, copied by value (its size, at most 1,024 bytes) and known by an
// owner and a member id. Ids are multi-character codes packed first
// character most significant; a name longer than four characters keeps
// its last four ('FLOOR' is 'LOOR'), a shorter one has leading zero bytes
// ('CWA'). A record may carry a chain of at most ten sub-members that
// other scenes accept. The screen path rule of the screen archives. Game
// thread.
#pragma once

#include <cstdint>

namespace cw::Screen {

// The 32-bit code of a name of any length: its last four characters.
constexpr std::uint32_t makeId(const char* text) {
  std::uint32_t id = 0;
  for (int i = 0; text[i] != '\0'; ++i) id = id << 8 | static_cast<unsigned char>(text[i]);
  return id;
}

constexpr std::uint32_t fourCC(const char (&text)[5]) { return makeId(text); }

constexpr std::uint32_t kOwnerCW = makeId("CWA");

class DispMemberBase {
 public:
  static constexpr int kMaxSubMembers = 10;
  static constexpr std::uint32_t kMaxSize = 1024;

  virtual ~DispMemberBase() = default;
  // The copy length in bytes (at most kMaxSize).
  virtual std::uint32_t getSize() const = 0;
  virtual std::uint32_t getOwnerID() const = 0;
  virtual std::uint32_t getMemberID() const = 0;
  // Runs after the sub-member link was cleared (a copy was made).
  virtual void onClearSubMember() {}

  bool isId(std::uint32_t owner, std::uint32_t member) const {
    return getOwnerID() == owner && getMemberID() == member;
  }
  // Links `sub` at the end of the chain; false (nothing linked) when the
  // chain already holds ten sub-members.
  bool addSubMember(DispMemberBase* sub);
  // The first sub-member (this record not included, at most ten tested)
  // with the ids, or null.
  DispMemberBase* getSubMember(std::uint32_t owner, std::uint32_t member);
  // Cuts the chain (a copy must not point into the original), then lets
  // the record link its own embedded sub-members again.
  void clearSubMember() {
    mSubMember = nullptr;
    onClearSubMember();
  }
  // The member id as text (tag text of the code, see cw/ScreenTags.h).
  void getMemberIdText(char out[9]) const;

  // The ids as text ("CWA" and "UMMY" for the dummy; a zero byte is left out).
  static void idText(std::uint32_t id, char out[5]);

  DispMemberBase* mSubMember = nullptr;
};

// The placeholder member of a scene without data.
class DispMemberDummy : public DispMemberBase {
 public:
  static constexpr std::uint32_t kOwner = kOwnerCW;
  static constexpr std::uint32_t kMember = makeId("UMMY");
  std::uint32_t getSize() const override { return sizeof(DispMemberDummy); }
  std::uint32_t getOwnerID() const override { return kOwner; }
  std::uint32_t getMemberID() const override { return kMember; }
};

// Absolute names are copied; others become "/new_screen/" + the language's
// folder + the name. At most `size` - 1 characters.
void makeScreenPath(char* destination, std::uint32_t size, const char* name);

}  // namespace cw::Screen
