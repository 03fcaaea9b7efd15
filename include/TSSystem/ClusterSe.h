// File: TSSystem/ClusterSe.h
//
// A cluster sound: layered effects whose loudness follows a count (how
// many creatures make the noise). Each part plays between its lower and
// upper count, at full volume between its full-to and full-from counts and
// fading to silence towards its ends. The parts' counts come from a
// factory and are checked when the cluster is built. Game thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

class QAISound;
namespace QAInter {
class ObjectBase;
}

namespace TSSystem {

class ClusterSe : public QKRHeapObject {
 public:
  class Part : public QKRHeapObject {
   public:
    virtual ~Part() = default;
    // The part's id on the object (its start with the id and 0).
    virtual QAISound* start(QAInter::ObjectBase* object);
    // Silent outside lower..upper; otherwise the part's volume at count n.
    bool isAudible(int n) const { return n <= mUpper && n >= mLower; }
    float volumeAt(int n) const;

    std::uint8_t mUpper = 255;
    std::uint8_t mLower = 255;
    std::uint8_t mFullFrom = 255;
    std::uint8_t mFullTo = 255;
    std::uint32_t mSoundId = 0xFFFFFFFFu;
  };

  // The eight parameter bytes a factory fills for one part.
  struct PartRecord {
    std::uint8_t upper = 255;
    std::uint8_t lower = 255;
    std::uint8_t fullFrom = 255;
    std::uint8_t fullTo = 255;
    std::uint32_t soundId = 0xFFFFFFFFu;
  };

  class Factory {
   public:
    explicit Factory(std::uint8_t partCount) : mPartCount(partCount) {}
    virtual ~Factory() = default;
    virtual Part* newParts() { return new Part[mPartCount]; }
    virtual void fillPart(int index, PartRecord& record) = 0;

    std::uint8_t mPartCount;
  };

  ClusterSe() = default;
  ~ClusterSe();
  // Takes the factory's parts, each checked (fatal when a record is not
  // a valid range).
  void build(Factory& factory);
  // Every part at count n on the object (the object must exist).
  void play(int n, QAInter::ObjectBase* object);

  std::uint8_t mPartCount = 0;
  Part* mParts = nullptr;
};

}  // namespace TSSystem
