// Fuzz target: the title message analyser. The input is the text of
// message "8382_00" in Shift-JIS message data (lone lead bytes, codes no
// letter has, texts of any length); the analyser's result must be whole
// two-byte codes only, at most 127 of them, each a kept letter code, with
// the terminator after the last.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Quarto/QMessage/QMessageResource.h"
#include "T2QME/messageMgr.h"
#include "cw/TitleMsg.h"
#include "fuzz/game_input_heap.h"
#include "support/message_writers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(1u << 20);
  test_support::MesgSpec spec;
  spec.encoding = 3;
  spec.mid1 = true;
  spec.format = 1;
  spec.entries.push_back({std::string(reinterpret_cast<const char*>(data), size), {0, 0, 0, 0}});
  spec.ids.push_back(8382u << 8);
  const std::vector<std::uint8_t> bmg = test_support::write_mesg(spec);
  QMessage::TResourceContainer container;
  QMessage::TParse parse(&container);
  if (!parse.parse(bmg.data(), static_cast<std::uint32_t>(bmg.size()), 0)) return 0;
  T2QME::TReference reference(&container);
  cw::newScreen::TitleMessageAnalyzer analyzer(&reference);
  if (!analyzer.analyze("8382_00")) return 0;
  using Analyzer = cw::newScreen::TitleMessageAnalyzer;
  if (analyzer.mPosition % 2 != 0 || analyzer.mPosition > Analyzer::kLastPosition) std::abort();
  if (analyzer.mBuffer[analyzer.mPosition] != 0) std::abort();
  for (int i = 0; i < analyzer.getCodeCount(); ++i) {
    const std::uint16_t code = analyzer.getCode(i);
    if (code < 0x100 || Analyzer::titleCode(code) != code) std::abort();
  }
  return analyzer.getCodeCount() > 127 ? 1 : 0;
}
