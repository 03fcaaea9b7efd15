// Benchmark of the document engine on a settings-like window: a tab bar, a
// list pane of rows and a help pane, styled with custom properties, flex
// and a modified-value class. At 120, 480 and 1,200 rows (or the sizes
// given) it times building the document from markup (parse, style,
// layout), re-styling and re-laying out after one class change, and a full
// rebuild; it prints each against its budget and how each grows against
// the number of rows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rml/freetype_font_engine.h"
#include "rml/rml.h"

namespace {

// Theme values are custom properties on body, which the rules below reach through var(). The
// --color-text-rgb property holds a bare triple rather than a colour, so that rgba() can add a
// different alpha in each rule, such as 16% for the selected tab and 70% for a row's value.
const char kSheet[] = R"(
body { display: block; font-family: Nunito; font-size: 16dp; color: var(--color-text);
  --color-text: #E6F0FF; --color-info: #4AB0E0; --color-text-rgb: 230, 240, 255; }
window { display: flex; flex-direction: column; position: absolute; inset: 40dp; padding: 16dp;
  background-color: #1A2233; border-radius: 12dp; }
tab-bar { display: flex; gap: 8dp; margin-bottom: 12dp; }
tab { display: block; padding: 6dp 12dp; border-radius: 8dp; }
tab.sel { background-color: rgba(var(--color-text-rgb), 16%); }
content { display: flex; flex: 1; gap: 16dp; min-height: 0; }
pane { display: flex; flex-direction: column; flex: 1; overflow: auto; gap: 2dp; }
pane.help { flex: 0 0 320dp; }
section-heading { display: block; margin-top: 12dp; font-weight: 800; color: var(--color-info); }
select-button { display: flex; align-items: center; gap: 8dp; padding: 6dp 10dp; border-radius: 6dp; }
select-button:focus-visible { background-color: rgba(var(--color-text-rgb), 10%); }
select-button key { display: block; flex: 1; }
select-button value { display: block; color: rgba(var(--color-text-rgb), 70%); }
select-button value.modified { color: var(--color-info); font-weight: 700; }
select-button icon { display: block; width: 20dp; height: 20dp; font-family: 'Material Symbols Rounded'; }
help-title { display: block; font-size: 20dp; font-weight: 800; }
help-body { display: block; white-space: pre-line; margin-top: 8dp; }
)";

// Row i gets the id "row" plus i and three children in the order key, icon, value. find_values
// relies on both the id and that order. The stylesheet is embedded in the head, so parsing it is
// part of every timed load.
std::string document_markup(int rows) {
  std::string rml = "<rml><head><title>Settings</title><style>";
  rml += kSheet;
  rml += "</style></head><body><window id=\"window\" class=\"settings\" open=\"\"><tab-bar>";
  for (const char* t : {"Video", "Input", "Audio", "Gameplay", "Cheats", "Interface", "Online", "Tools"}) {
    // Only "Video" begins with V, so exactly one tab is selected.
    rml += std::string("<tab") + (t[0] == 'V' ? " class=\"sel\"" : "") + ">" + t + "</tab>";
  }
  rml += "</tab-bar><content><pane class=\"list\">";
  for (int i = 0; i < rows; ++i) {
    // A heading precedes rows 0, 12, 24 and so on, so 120 rows get 10 headings and the element
    // count grows almost in step with the rows.
    if (i % 12 == 0) rml += "<section-heading>Section " + std::to_string(i / 12 + 1) + "</section-heading>";
    rml += "<select-button id=\"row" + std::to_string(i) + "\"><key>Setting number " + std::to_string(i) +
           "</key><icon>expand_more</icon><value>" + (i % 3 == 0 ? "On" : "Automatic") + "</value></select-button>";
  }
  rml += "</pane><pane class=\"help\"><help-title>Setting number 0</help-title><help-body>What this setting does,"
         " in a few lines of text.\nA second line.</help-body></pane></content></window></body></rml>";
  return rml;
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in order. The list must not be empty. The
// 15 build samples give the one at index 7; an even count gives the upper of the two middle ones.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Timing {
  int rows = 0, elements = 0;
  double build = 0, change = 0, rebuild = 0;
  int change_boxes = 0;  // boxes laid out again by one class change, at most
};

// One document size with its own context: samples of every size are taken
// in turns, so a busy machine slows them alike.
struct Subject {
  int rows = 0;
  std::string markup;
  std::unique_ptr<Rml::Context> context;
  Rml::ElementDocument* doc = nullptr;
  // Raw pointers into doc, valid only until it is unloaded; every load must be followed by
  // find_values.
  std::vector<Rml::Element*> values;
  std::vector<double> build, change, rebuild;
  int change_boxes = 0;
  // Runs on across rounds and is not reset after the warm-up, so each round goes on to other rows.
  int changes = 0;
};

Rml::ElementDocument* load(Subject& s) {
  Rml::ElementDocument* doc = s.context->LoadDocumentFromMemory(s.markup, "settings");
  doc->Show();
  // Update belongs to the load so that the caller's time covers style and layout as well as
  // parsing.
  s.context->Update();
  return doc;
}

void find_values(Subject& s) {
  s.values.clear();
  for (int i = 0; i < s.rows; ++i) s.values.push_back(s.doc->GetElementById("row" + std::to_string(i))->GetChild(2));
}

void build_round(Subject& s) {
  // The old document is unloaded before the clock starts, so a build sample holds no teardown;
  // rebuild_round counts it.
  if (s.doc != nullptr) s.context->UnloadDocument(s.doc);
  auto start = std::chrono::steady_clock::now();
  s.doc = load(s);
  s.build.push_back(ms_since(start));
  find_values(s);
}

void change_round(Subject& s, int count) {
  for (int i = 0; i < count; ++i) {
    // Rows spread over the whole list, not only its top.
    Rml::Element* value = s.values[static_cast<size_t>(s.changes++ * 37 % s.rows)];
    auto start = std::chrono::steady_clock::now();
    // Toggling makes every pass a real change, even when a row comes up twice in one document. At
    // 120 rows the steps of 37 visit rows 0, 37, 74, 111, 28 and so on, without a repeat inside a
    // round.
    value->SetClass("modified", !value->IsClassSet("modified"));
    s.context->Update();
    s.change.push_back(ms_since(start));
    // Read after the clock has stopped, and kept as the largest count, so a single wide relayout
    // shows even if the median time hides it.
    s.change_boxes = std::max(s.change_boxes, s.context->boxes_laid_out());
  }
}

void rebuild_round(Subject& s) {
  auto start = std::chrono::steady_clock::now();
  s.context->UnloadDocument(s.doc);
  s.doc = load(s);
  s.rebuild.push_back(ms_since(start));
  find_values(s);
}

// How a time grew from the smallest document to this one against how the
// rows grew: 1.0 is linear.
double against_linear(const Timing& small, const Timing& t, double Timing::*field) {
  // With 120 and 1200 rows this is 10; a time that went from 2 ms to 24 ms grew 12 times, which
  // gives 12 / 10 = 1.2. Below 1.0 the time grew more slowly than the rows.
  double rows = static_cast<double>(t.rows) / small.rows;
  return (t.*field / small.*field) / rows;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  // Text that atoi cannot read gives 0, which is raised to 1, so the modulo in change_round never
  // divides by zero.
  for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {120, 480, 1200};
  // The order matters later: the first size is the reference for growth and the last is the one
  // judged.
  std::sort(sizes.begin(), sizes.end());
  const char* deps = std::getenv("QUISTAL_DEPS");
  std::string font_dir = std::string(deps != nullptr ? deps : "") + "/fonts";
  Rml::FreeTypeFontEngine fonts;
  // Both faces must load, or the whole run uses the fixed-advance engine; the report's first line
  // says which was used.
  bool real_fonts = fonts.LoadFace(font_dir + "/Nunito-VF.woff2", "Nunito", true) &&
                    fonts.LoadFace(font_dir + "/MaterialSymbolsRounded-Regular.woff2", "Material Symbols Rounded",
                                   false);
  Rml::FixedFontEngine fixed;
  // Declared after both font engines, so the contexts, which were handed pointers to them, are
  // destroyed first.
  std::vector<Subject> subjects(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    Subject& s = subjects[i];
    s.rows = sizes[i];
    s.markup = document_markup(s.rows);
    s.context = std::make_unique<Rml::Context>("bench", 1920, 1080);
    // At 1.5 pixels per dp the 16dp body text is 24 pixels high.
    s.context->SetDensityIndependentPixelRatio(1.5f);
    s.context->SetFontEngine(real_fonts ? static_cast<Rml::FontEngine*>(&fonts) : &fixed);
    // A first round warms the fonts and the allocator; it is not counted.
    build_round(s);
    change_round(s, 10);
    s.build.clear();
    s.change.clear();
    // The warm-up's box count is dropped with its times, so the maximum covers timed changes only.
    s.change_boxes = 0;
  }
  constexpr int kRounds = 15;
  for (int round = 0; round < kRounds; ++round) {
    // Each phase runs over every size before the next begins. The rebuild comes last and discards
    // the toggled classes. Fifteen rounds give 15 build, 225 change and 15 rebuild samples per
    // size.
    for (Subject& s : subjects) build_round(s);
    for (Subject& s : subjects) change_round(s, 15);
    for (Subject& s : subjects) rebuild_round(s);
  }

  std::vector<Timing> timings;
  for (Subject& s : subjects) {
    Timing t;
    t.rows = s.rows;
    std::vector<Rml::Element*> all;
    s.doc->QuerySelectorAll(all, "*");
    t.elements = static_cast<int>(all.size());
    t.build = median(s.build);
    t.change = median(s.change);
    t.rebuild = median(s.rebuild);
    t.change_boxes = s.change_boxes;
    timings.push_back(t);
  }
  std::printf("%s text; medians in ms of %d rounds taken in turns; growth against linear from %d rows (1.00 is "
              "linear)\n",
              real_fonts ? "FreeType" : "fixed-advance", kRounds, sizes.front());
  std::printf("%6s %9s %10s %8s %14s %8s %8s %10s %8s\n", "rows", "elements", "build", "growth", "class change",
              "growth", "boxes", "rebuild", "growth");
  const Timing& small = timings.front();
  for (const Timing& t : timings) {
    std::printf("%6d %9d %10.3f %8.2f %14.3f %8.2f %8d %10.3f %8.2f\n", t.rows, t.elements, t.build,
                against_linear(small, t, &Timing::build), t.change, against_linear(small, t, &Timing::change),
                t.change_boxes, t.rebuild, against_linear(small, t, &Timing::rebuild));
  }
  const Timing& big = timings.back();
  // With a single size, small and big are the same entry and the growth is 1.0, so this passes and
  // the class change is judged by its 1 ms limit alone.
  bool build_ok = against_linear(small, big, &Timing::build) <= 1.2;
  bool change_ok = big.change < 1.0 && against_linear(small, big, &Timing::change) <= 1.0;
  // The 5 ms budget is stated for 120 rows, so a larger smallest size is not held to it and prints
  // ok.
  std::printf("build at %5d rows          %7.3f ms  (budget 5 ms at 120 rows)  %s\n", small.rows, small.build,
              small.rows > 120 || small.build < 5.0 ? "ok" : "OVER");
  std::printf("build growth to %5d rows  %7.2f     (budget 1.2x linear)      %s\n", big.rows,
              against_linear(small, big, &Timing::build), build_ok ? "ok" : "OVER");
  std::printf("class change at %5d rows  %7.3f ms  (budget 1 ms, <= linear)  %s\n", big.rows, big.change,
              change_ok ? "ok" : "OVER");
  // The verdicts are only printed; a missed budget does not change the exit status.
  return 0;
}
