// File: Quarto/Q3D/Q3DAnmLoader.h
//
// Reads "Q3D1" animation files already in memory into animation objects
// (Q3DAnm.h) of the class their kind names. Nothing is copied: the object
// points into the resource, which must outlive it. The file is converted
// to host order in place on its first load. Every count, offset and track
// is checked against the file before the object is returned, so a damaged
// file gives null and a report line, never a read outside it. Game thread
// only.
#pragma once

#include <cstdint>

class Q3DAnmBase;

class Q3DAnmLoader {
 public:
  // A new animation on the current heap, or null: for a null or short
  // resource, a magic other than "Q3D1", a kind outside the twelve (no
  // allocation, no message), and a file whose blocks do not fit it or
  // belong to another kind (reported as "Q3DAnmLoader: ...").
  static Q3DAnmBase* load(void* resource, std::uint32_t size);

  virtual ~Q3DAnmLoader();
  // Reads every block of the resource this loader handles into its
  // animation; null (the animation deleted) when a block is refused.
  virtual Q3DAnmBase* readResource(const void* resource, std::uint32_t size) = 0;
  // The same into `anm`; false when a block was refused.
  virtual bool setResource(Q3DAnmBase* anm, const void* resource, std::uint32_t size) = 0;

 protected:
  explicit Q3DAnmLoader(Q3DAnmBase* anm) : mAnm(anm) {}
  Q3DAnmBase* mAnm;
};

// Key-frame blocks: ANK1, PAK1, CLK1, TTK1, TRK1, VCK1.
class Q3DAnmKeyLoader_v15 : public Q3DAnmLoader {
 public:
  explicit Q3DAnmKeyLoader_v15(Q3DAnmBase* anm) : Q3DAnmLoader(anm) {}
  ~Q3DAnmKeyLoader_v15() override;
  Q3DAnmBase* readResource(const void* resource, std::uint32_t size) override;
  bool setResource(Q3DAnmBase* anm, const void* resource, std::uint32_t size) override;
};

// Per-frame blocks: ANF1, PAF1, TPT1, CLF1, VAF1, VCF1.
class Q3DAnmFullLoader_v15 : public Q3DAnmLoader {
 public:
  explicit Q3DAnmFullLoader_v15(Q3DAnmBase* anm) : Q3DAnmLoader(anm) {}
  ~Q3DAnmFullLoader_v15() override;
  Q3DAnmBase* readResource(const void* resource, std::uint32_t size) override;
  bool setResource(Q3DAnmBase* anm, const void* resource, std::uint32_t size) override;
};
