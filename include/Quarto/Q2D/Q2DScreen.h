// File: Quarto/Q2D/Q2DScreen.h
//
// A whole 2D layout: the root pane of a tree read from one layout file
// ("SCRN", kinds "blo1" and "blo2") and the resources the file brings (the
// materials, the texture and font reference lists, the material name
// table), which the screen owns. Loading refuses malformed files (short or
// oversized blocks, nesting deeper than the loader allows, lists and tables
// outside their block) and reports failure; what was read so far stays in
// the tree. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/Q2D/Q2DPane.h"

class QKRArchive;
class QSURandomInputStream;
class QUTNameTab;
class Q2DMaterial;

// Load flags: any of these bits selects material panes; bit 25 drops the
// text of text boxes.
constexpr std::uint32_t kQ2DMaterialPanes = 0x1F0000;
constexpr std::uint32_t kQ2DNoText = 0x02000000;

class Q2DScreen : public Q2DPane {
 public:
  static constexpr std::uint32_t kTypeId = 8;
  // Levels of nested child blocks a layout may open.
  static constexpr int kMaxDepth = 64;

  Q2DScreen();
  ~Q2DScreen() override;

  // Loads a layout resource by name from the archive (required).
  bool set(const char* name, std::uint32_t flags, QKRArchive* archive);
  // Loads from a stream over the whole file. False for a malformed file.
  bool setResource(QSURandomInputStream* stream, std::uint32_t flags, QKRArchive* archive);
  // Draws the tree at (x, y) in the context (null: a 640 x 480 orthographic
  // one) and leaves VX in the plain 2D state.
  void draw(float x, float y, const Q2DGrafContext* context);
  void animateAll();
  Q2DMaterial* getMaterial(std::uint16_t index) const;
  std::uint16_t getMaterialCount() const { return mMaterialCount; }
  std::int32_t gatherByTagRange(Q2DPane** array, std::uint64_t low, std::uint64_t high,
                                std::int32_t capacity);
  void releaseResources();

  std::uint32_t getTypeId() const override { return kTypeId; }
  void calcMtx() override { makeMatrix(mTranslateX, mTranslateY); }
  void drawSelf(float x, float y, const float (*parentMtx)[4]) override;
  Q2DPane* findByTag(std::uint64_t tag) override;
  Q2DPane* findByUserInfo(std::uint64_t value) override;
  void setVertexColorAnimation(Q2DAnmBase* animation) override {
    setVertexColorAnimationTree(animation);
  }
  void setVisibilityAnimation(Q2DAnmBase* animation) override { setVisibilityAnimationTree(animation); }
  void setVisibilityAnimationSelf(Q2DAnmBase*) override {}
  void setVertexColorAnimationSelf(Q2DAnmBase*) override {}
  // Material animations: the names are bound to this screen's materials
  // (written into the animation's resource), then every material an entry
  // names binds the animation.
  void setColorAnimation(Q2DAnmBase* animation) override;
  void setTextureSrtAnimation(Q2DAnmBase* animation) override;
  void setTexturePatternAnimation(Q2DAnmBase* animation) override;
  void setTevRegisterAnimation(Q2DAnmBase* animation) override;
  virtual Q2DPane* createPane(const std::uint8_t header[8], QSURandomInputStream* stream,
                              Q2DPane* parent, std::uint32_t flags, QKRArchive* archive);
  virtual Q2DPane* createPane(const std::uint8_t header[8], QSURandomInputStream* stream,
                              Q2DPane* parent, std::uint32_t flags) {
    return createPane(header, stream, parent, flags, nullptr);
  }

  bool getClipFlag() const { return mClipFlag; }
  void setClipFlag(bool clip) { mClipFlag = clip; }
  std::uint32_t getColor() const { return mColor; }
  const std::uint8_t* getTextureList() const { return mTextureList; }
  std::uint32_t getTextureListSize() const { return mTextureListSize; }
  const std::uint8_t* getFontList() const { return mFontList; }
  std::uint32_t getFontListSize() const { return mFontListSize; }
  const QUTNameTab* getMaterialNameTable() const { return mNameTable; }

 private:
  bool checkSignature(QSURandomInputStream* stream);
  bool readInfoBlock(QSURandomInputStream* stream);
  // 0 level ended, 1 layout ended, 2 error.
  int readBlocks(Q2DPane* parent, QSURandomInputStream* stream, std::uint32_t flags,
                 QKRArchive* archive, int depth);
  bool readResourceList(QSURandomInputStream* stream, std::uint32_t size, std::uint32_t flags,
                        std::uint8_t** list, std::uint32_t* listSize);
  bool readMaterials(QSURandomInputStream* stream, std::uint32_t size, std::uint32_t flags,
                     QKRArchive* archive);
  bool copyNameTable(const std::uint8_t* block, std::uint32_t size);

  bool mClipFlag = false;
  std::uint16_t mMaterialCount = 0;
  Q2DMaterial* mMaterials = nullptr;
  std::uint8_t* mTextureList = nullptr;
  std::uint32_t mTextureListSize = 0;
  std::uint8_t* mFontList = nullptr;
  std::uint32_t mFontListSize = 0;
  QUTNameTab* mNameTable = nullptr;
  std::uint8_t* mNameTableData = nullptr;
  std::uint32_t mColor = 0xFFFFFFFF;
};

// Looks a reference list entry up: the record at `index` of a list
// (u16 count, u16 offsets from the list start, records {kind, length,
// name}), or null when the index or the record lies outside the list.
const std::uint8_t* Q2DListRecord(const std::uint8_t* list, std::uint32_t listSize,
                                  std::uint32_t index);
