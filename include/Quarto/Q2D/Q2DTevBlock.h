// File: Quarto/Q2D/Q2DTevBlock.h
//
// The TEV block of a 2D material: stages with their orders, combiner bytes,
// konst and swap selections and indirect settings; colour registers, konst
// colours and swap tables; and the material's textures (with palettes and
// texture numbers) and font. Five kinds differ only in capacity (1, 2, 4, 8
// and 16 stages; 1, 2, 4, 8 and 8 texture slots). Indices at or above the
// kind's capacity are refused (setters do nothing, getters answer the
// defaults), and a stage count outside 1..capacity is held within it when
// written to VX. Game thread only.
#pragma once

#include <cstdint>

class QUTFont;
class QUTPalette;
class QUTTexture;

// Eight bytes per stage: colour register id, colour operation, colour
// inputs a|b and c|d, alpha register id, alpha operation, alpha inputs
// a|b|c-high, c-low|d|swaps.
struct Q2DStageRecord {
  std::uint8_t mBytes[8];
};

struct Q2DStageOrder {
  std::uint8_t mTexCoord, mTexMap, mChannel, mPad;
};

struct Q2DRegisterColor {
  std::int16_t r, g, b, a;
};

// What several plain panes taking one texture or font from a material
// share: the number of panes still holding it; the last one deletes it.
struct Q2DShare {
  std::uint32_t mUsers;
};

class Q2DTevBlock {
 public:
  static constexpr int kMaxStages = 16;
  static constexpr int kMaxSlots = 8;

  virtual ~Q2DTevBlock();
  Q2DTevBlock(const Q2DTevBlock&) = delete;
  Q2DTevBlock& operator=(const Q2DTevBlock&) = delete;

  void reset();
  void applyState();
  void loadTexture(std::uint32_t map, std::uint32_t slot);
  std::uint32_t getKind() const { return mKind; }
  std::uint32_t getMaxStages() const { return mStages; }
  std::uint32_t getMaxSlots() const { return mSlots; }

  void setTexNo(std::uint32_t slot, std::uint16_t number);
  std::uint16_t getTexNo(std::uint32_t slot) const;
  void setFontNo(std::uint16_t number) { mFontNo = number; }
  std::uint16_t getFontNo() const { return mFontNo; }
  void setStageOrder(std::uint32_t stage, const Q2DStageOrder& order);
  const Q2DStageOrder* getStageOrder(std::uint32_t stage) const;
  void setRegisterColor(std::uint32_t slot, const Q2DRegisterColor& colour);
  const Q2DRegisterColor* getRegisterColor(std::uint32_t slot) const;
  void setKonstColor(std::uint32_t konst, std::uint32_t rgba);
  std::uint32_t getKonstColor(std::uint32_t konst) const;
  void setKonstColorSelect(std::uint32_t stage, std::uint8_t selection);
  std::uint8_t getKonstColorSelect(std::uint32_t stage) const;
  void setKonstAlphaSelect(std::uint32_t stage, std::uint8_t selection);
  std::uint8_t getKonstAlphaSelect(std::uint32_t stage) const;
  void setStageCount(std::uint8_t count);
  std::uint8_t getStageCount() const;
  // Copies all but the register ids.
  void setStage(std::uint32_t stage, const Q2DStageRecord& record);
  const Q2DStageRecord* getStage(std::uint32_t stage) const;
  void setStageSwap(std::uint32_t stage, std::uint8_t raster, std::uint8_t texture);
  void setSwapTable(std::uint32_t table, std::uint8_t packed);
  std::uint8_t getSwapTable(std::uint32_t table) const;
  void setIndirectStage(std::uint32_t stage, std::uint32_t packed);
  std::uint32_t getIndirectStage(std::uint32_t stage) const;

  // Texture slots (a packed prefix of loaded textures); false when the
  // slot, the argument or the list's state does not allow the change.
  bool insertTexture(std::uint32_t slot, QUTTexture* texture);
  bool insertImage(std::uint32_t slot, const void* image, QUTPalette* palette = nullptr);
  bool setTexture(std::uint32_t slot, QUTTexture* texture);
  bool setImage(std::uint32_t slot, const void* image);
  bool removeTexture(std::uint32_t slot);
  bool setFont(QUTFont* font);
  bool setFontResource(const void* resource);
  bool setPalette(std::uint32_t slot, const void* resource);
  bool prepareTextures(std::uint32_t count);
  QUTTexture* getTexture(std::uint32_t slot) const;
  QUTPalette* getPalette(std::uint32_t slot) const;
  QUTFont* getFont() const { return mFont; }
  void shiftOwnership(std::uint32_t slot, bool inserting);
  void keepOwnership(std::uint8_t mask) { mTextureOwned &= mask; }
  void disownFont() { mFontOwned = false; }
  bool ownsTexture(std::uint32_t slot) const { return slot < mSlots && (mTextureOwned >> slot & 1) != 0; }
  bool ownsFont() const { return mFontOwned; }
  std::uint32_t loadedCount() const;

  // Hands the slot's texture (or the font) to a plain pane: an owned one
  // becomes shared with a count of users, which `share` receives; one the
  // block never owned comes with a null share (the pane must not delete
  // it). Null when there is nothing.
  QUTTexture* shareTexture(std::uint32_t slot, Q2DShare** share);
  QUTFont* shareFont(Q2DShare** share);

 protected:
  Q2DTevBlock(std::uint32_t kind, std::uint32_t stages, std::uint32_t slots);

 private:
  std::uint8_t choosePaletteName(std::uint32_t slot, bool forInsert) const;
  void deleteSlotTexture(std::uint32_t slot);
  void moveSlotsUp(std::uint32_t from, std::uint32_t to);

  std::uint32_t mKind;
  std::uint32_t mStages;
  std::uint32_t mSlots;
  std::uint16_t mTexNo[kMaxSlots];
  std::uint16_t mFontNo;
  Q2DStageOrder mOrder[kMaxStages];
  Q2DRegisterColor mRegister[4];
  std::uint8_t mStageCount;
  Q2DStageRecord mStage[kMaxStages];
  std::uint32_t mKonst[4];
  std::uint8_t mKColorSel[kMaxStages];
  std::uint8_t mKAlphaSel[kMaxStages];
  std::uint8_t mSwapTable[4];
  std::uint32_t mIndirect[kMaxStages];
  QUTTexture* mTexture[kMaxSlots] = {};
  QUTPalette* mPalette[kMaxSlots] = {};
  Q2DShare* mTextureShare[kMaxSlots] = {};
  QUTFont* mFont = nullptr;
  Q2DShare* mFontShare = nullptr;
  std::uint8_t mTextureOwned = 0;
  bool mFontOwned = false;
};

class Q2DTevBlock1 : public Q2DTevBlock {
 public:
  Q2DTevBlock1();
  ~Q2DTevBlock1() override;
};
class Q2DTevBlock2 : public Q2DTevBlock {
 public:
  Q2DTevBlock2();
  ~Q2DTevBlock2() override;
};
class Q2DTevBlock4 : public Q2DTevBlock {
 public:
  Q2DTevBlock4();
  ~Q2DTevBlock4() override;
};
class Q2DTevBlock8 : public Q2DTevBlock {
 public:
  Q2DTevBlock8();
  ~Q2DTevBlock8() override;
};
class Q2DTevBlock16 : public Q2DTevBlock {
 public:
  Q2DTevBlock16();
  ~Q2DTevBlock16() override;
};

// The smallest kind holding `stages` (0 and 1: one stage), from the heap
// head or tail.
Q2DTevBlock* Q2DCreateTevBlock(std::uint32_t stages, bool fromHead);

// A stage record from a 20-byte stage entry of a material table.
Q2DStageRecord Q2DPackStageEntry(const std::uint8_t entry[20]);

// Releases a pane's reference to a shared texture or font: deletes the
// object when the pane owned it alone or was its last user.
void Q2DReleaseShared(QUTTexture* texture, Q2DShare* share, bool owned);
void Q2DReleaseShared(QUTFont* font, Q2DShare* share, bool owned);
