// Fuzz target: the "teki" generator object's body of every version
// ("0000" to "0005" and an unknown one, chosen by the first byte), read
// as binary and as text from the rest of the input, with a general enemy
// manager whose probe managers hold the read type; then the count it
// registers, a generation at a generator whose death count comes from the
// input, and the body written back and read again. Readers never read
// past the data, a non-finite float refuses the body (or, in the Qurione,
// Rock and ElecHiba settings, keeps that setting's default; the ElecHiba's
// distance also when it is not above 0), a type without a manager births
// nothing, and the family settings read back what was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Game/GenObjects.h"
#include "Game/Generator.h"
#include "fuzz/game_input_heap.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "sysCommonU/Stream.h"

namespace {

constexpr const char* kVersions[] = {"0000", "0001", "0002", "0003", "0004", "0005", "0009"};

void readOne(const std::vector<uint8_t>& body, const char* version, bool text, std::uint8_t deaths) {
  auto* general = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = general;
  auto* object = new Game::GenObjectEnemy();
  object->mVersion.setText(version);
  std::vector<uint8_t> copy(body);
  RamStream stream(copy.data(), static_cast<int>(copy.size()));
  if (text) stream.setTextMode();
  object->readBody(stream);
  if (stream.mPosition > static_cast<int>(copy.size())) std::abort();
  if (object->mBodyFailed == 0) {
    if (object->mType == 22) {
      const float distance = static_cast<const float*>(object->mSettings->getInitialSetting())[0];
      if (!(distance > 0.0f) || distance > 3.4e38f) std::abort();
    }
    object->registerCount(nullptr);
    general->allocateEnemys(0, 1u << 20);
    // The births of one generation pass through the general manager; the
    // count read is never above what a pool can hold.
    if (object->mNum > Game::kMaxEnemyRecordMembers || object->mNum < 0) std::abort();
    {
      auto* generator = new Game::Generator();
      generator->mDeathCount = deaths;
      object->generate(generator);
      // The enemies tell their generator of their death.
      general->killAllEnemies();
      delete generator;
    }
    static std::uint8_t out[4096];
    RamStream writer(out, sizeof out);
    object->writeBody(writer);
    auto* back = new Game::GenObjectEnemy();
    back->mVersion.setText("0005");
    RamStream reader(out, writer.mPosition);
    back->readBody(reader);
    if (back->mBodyFailed == 0 && back->mType != object->mType) std::abort();
    if (back->mBodyFailed == 0 && (object->mType == 16 || object->mType == 19 || object->mType == 22)) {
      const std::size_t size = object->mType == 16 ? 8 : object->mType == 19 ? 12 : 4;
      if (std::memcmp(back->mSettings->getInitialSetting(), object->mSettings->getInitialSetting(), size) != 0) {
        std::abort();
      }
    }
    delete back;
    general->releaseHeap();
  }
  delete object;
  Game::generalEnemyMgr = nullptr;
  delete general;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const fuzz_kit::InputHeap input_heap(6u << 20);
  Probe::config() = Probe::Config();
  Probe::config().mLogCalls = false;
  Game::GeneralEnemyMgr::clearCreators();
  Probe::install<1>();
  Probe::install<44>();
  Probe::install<82>();
  Probe::install<16>();
  Probe::install<19>();
  Probe::install<22>();
  const char* version = kVersions[data[0] % 7];
  const std::vector<uint8_t> body(data + 2, data + size);
  for (bool text : {false, true}) readOne(body, version, text, data[1]);
  Game::GeneralEnemyMgr::clearCreators();
  return 0;
}
