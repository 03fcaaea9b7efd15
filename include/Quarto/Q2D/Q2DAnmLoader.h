// File: Quarto/Q2D/Q2DAnmLoader.h
//
// Turns a 2D animation file ("Q3D1" with kinds "bck1", "bca1", "bpk1",
// "bpa1", "btp1", "btk1", "brk1", "bva1", "bxk1", "bxa1") already in memory
// into one of the animation objects of Q2DAnimation.h. The file is
// converted to host order in place on its first load (the header and name
// tables stay big-endian); nothing is copied, so the resource must outlive
// the object. Every table is checked to lie inside its block and every
// track to stay inside its value table before the object is returned: a
// damaged file gives null and a "Q2DAnmLoader: ..." report line. Game
// thread only.
#pragma once

#include <cstdint>

class Q2DAnmBase;

class Q2DAnmLoader {
 public:
  // A new animation on the current heap, or null for a null or short
  // resource, another magic, an unknown kind (silently) or a malformed
  // file (reported).
  static Q2DAnmBase* load(void* resource, std::uint32_t size);

  virtual ~Q2DAnmLoader();
  // Reads the blocks of the resource this loader handles into its
  // animation; null (the animation deleted) when a block is refused.
  virtual Q2DAnmBase* readBlocks(void* resource, std::uint32_t size) = 0;
  // Re-reads an already converted resource into `anm` (blocks of its kind
  // only); false when a block is refused.
  virtual bool setResource(Q2DAnmBase* anm, void* resource, std::uint32_t size) = 0;

 protected:
  explicit Q2DAnmLoader(Q2DAnmBase* anm) : mAnm(anm) {}
  Q2DAnmBase* mAnm;
};

// "ANK1", "PAK1", "TRK1", "TTK1", "VCK1".
class Q2DAnmKeyLoader_v15 : public Q2DAnmLoader {
 public:
  explicit Q2DAnmKeyLoader_v15(Q2DAnmBase* anm) : Q2DAnmLoader(anm) {}
  ~Q2DAnmKeyLoader_v15() override;
  Q2DAnmBase* readBlocks(void* resource, std::uint32_t size) override;
  bool setResource(Q2DAnmBase* anm, void* resource, std::uint32_t size) override;
};

// "ANF1", "PAF1", "TPT1", "VAF1", "VCF1".
class Q2DAnmFullLoader_v15 : public Q2DAnmLoader {
 public:
  explicit Q2DAnmFullLoader_v15(Q2DAnmBase* anm) : Q2DAnmLoader(anm) {}
  ~Q2DAnmFullLoader_v15() override;
  Q2DAnmBase* readBlocks(void* resource, std::uint32_t size) override;
  bool setResource(Q2DAnmBase* anm, void* resource, std::uint32_t size) override;
};
