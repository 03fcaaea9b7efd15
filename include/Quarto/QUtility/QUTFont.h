// File: Quarto/QUtility/QUTFont.h
//
// The kit's font interface as the text console and the cache font use it:
// the lead-byte test of two-byte encodings. Game thread only.
#pragma once

class QUTFont {
 public:
  QUTFont() = default;
  virtual ~QUTFont();
  QUTFont(const QUTFont&) = delete;
  QUTFont& operator=(const QUTFont&) = delete;

  // True when `byte` starts a two-byte character (Shift-JIS fonts only).
  virtual bool isLeadByte(int byte) const;
};
