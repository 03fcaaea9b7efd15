// Fuzz target: markup and style text reach the document engine from the
// program's own templates but also from mods' sheets and from text shown as
// markup. The first byte picks what the rest feeds: markup (then laid
// out, painted and clicked), a style sheet, a style attribute or a
// selector list; all must be refused or read without touching memory
// outside their input or looping.
#include <cstdint>
#include <string>
#include <vector>

#include "rml/draw_list.h"
#include "rml/rml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 18)) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      Rml::Context context("fuzz", 640, 480);
      Rml::ElementDocument* doc = context.LoadDocumentFromMemory(text);
      doc->Show();
      context.Update();
      (void)doc->GetInnerRML();
      // Layout and paint whatever was read.
      Rml::DrawList list;
      Rml::build_draw_list(context, nullptr, list);
      (void)Rml::rasterize(list, 64, 48);
      context.ProcessMouseMove(10, 10, 0);
      context.ProcessMouseButtonDown(0, 0);
      context.ProcessTextInput("x");
      context.ProcessMouseButtonUp(0, 0);
      break;
    }
    case 1: {
      Rml::Context context("fuzz", 640, 480);
      Rml::ElementDocument* doc = context.LoadDocumentFromMemory(
          "<rml><body class=\"a\"><div id=\"x\" class=\"b c\"><p>t<span>u</span></p></div><p/></body></rml>");
      doc->SetStyleText(text);
      doc->Show();
      context.Update();
      Rml::DrawList list;
      Rml::build_draw_list(context, nullptr, list);
      break;
    }
    case 2: {
      Rml::Element e("div");
      e.SetAttribute("style", text);
      std::vector<Rml::Declaration> out;
      Rml::parse_declaration_block(text, out);
      break;
    }
    default: {
      Rml::Element root("div");
      root.SetInnerRML("<a class=\"x\"><b id=\"y\" z=\"1\"/><c/></a>");
      std::vector<Rml::Element*> found;
      root.QuerySelectorAll(found, text);
      break;
    }
  }
  return 0;
}
