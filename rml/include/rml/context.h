// File: rml/context.h
//
// A context holds the documents of one window: their size, the dp ratio,
// the file reader for linked sheets, the font engine, and the update that
// re-styles and lays out what changed. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rml/document.h"
#include "rml/event.h"

namespace qstl::rml {

class FontEngine;
class StyleSheet;

struct ImageSize {
  int width = 0;
  int height = 0;
};

class Context {
 public:
  Context(std::string name, int width, int height);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const std::string& GetName() const { return name_; }
  void SetDimensions(int width, int height);
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  void SetDensityIndependentPixelRatio(float ratio);
  float GetDensityIndependentPixelRatio() const { return dp_ratio_; }

  // Reads the files that documents link ("res/rml/theme.rcss"); a missing
  // reader or file leaves the link out with a warning.
  using FileReader = std::function<std::optional<std::string>(const std::string& path)>;
  void SetFileReader(FileReader reader) { file_reader_ = std::move(reader); }
  // Gives the natural size of an image source; none means 0 x 0.
  using ImageSizer = std::function<std::optional<ImageSize>(const std::string& source)>;
  void SetImageSizer(ImageSizer sizer) { image_sizer_ = std::move(sizer); }
  std::optional<ImageSize> image_size(const std::string& source) const;
  // Gives an image's pixels (straight-alpha RGBA, width * height * 4 bytes)
  // for painting; images it gives nothing for are not drawn. Its sizes also
  // serve layout when no sizer is set.
  struct ImagePixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  using ImageLoader = std::function<std::optional<ImagePixels>(const std::string& source)>;
  void SetImageLoader(ImageLoader loader) { image_loader_ = std::move(loader); }
  std::optional<ImagePixels> load_image(const std::string& source) const;
  // The engine that measures and shapes text; the context does not own it.
  void SetFontEngine(FontEngine* engine) { font_engine_ = engine; }
  FontEngine* font_engine() const { return font_engine_; }

  // Sheets given to every document before its own ("res/rml/global.rcss").
  void SetDefaultStyleSheetPaths(std::vector<std::string> paths) { default_sheets_ = std::move(paths); }

  // Builds a document from markup; never null (bad markup gives what could
  // be read).
  ElementDocument* LoadDocumentFromMemory(const std::string& rml, const std::string& source_url = {});
  void UnloadDocument(ElementDocument* document);
  int GetNumDocuments() const { return static_cast<int>(documents_.size()); }
  ElementDocument* GetDocument(int index) const;

  // A cached parsed sheet for a path, or null when it cannot be read.
  std::shared_ptr<const StyleSheet> load_style_sheet(const std::string& path);

  // The clock of transitions and animations, in seconds; the steady clock
  // unless set (tests set their own).
  void SetTimeSource(std::function<double()> now) { time_source_ = std::move(now); }
  double now() const;

  // Re-styles dirty elements and lays out what changed. A focused element
  // that became disabled or hidden gives up the focus here.
  void Update();
  // Whether a shown document has a transition or animation running, or a
  // scroll glide is under way (as the last update left them).
  bool in_motion() const;

  // Input, as the window reports it. Each returns true when no element
  // consumed the input (nothing under the pointer, or nothing stopped the
  // event), so the caller may hand it on.
  bool ProcessMouseMove(int x, int y, int modifiers);
  bool ProcessMouseButtonDown(int button, int modifiers);  // 0 left, 1 right, 2 middle
  bool ProcessMouseButtonUp(int button, int modifiers);
  // Wheel steps; positive y scrolls down.
  bool ProcessMouseWheel(float delta_x, float delta_y, int modifiers);
  void ProcessMouseLeave();
  bool ProcessKeyDown(Input::KeyIdentifier key, int modifiers);
  bool ProcessKeyUp(Input::KeyIdentifier key, int modifiers);
  bool ProcessTextInput(const std::string& text);

  Element* GetFocusElement() const { return focus_.get(); }
  Element* GetHoverElement() const { return hover_.get(); }
  // The topmost element under a point in a shown document, or null.
  Element* GetElementAtPoint(float x, float y);
  // Moves the focus (null: none), sending blur and focus events. Returns
  // whether `element` has the focus afterwards.
  bool set_focus(Element* element, bool focus_visible);

  // Moves a scroll container to an offset over a short eased glide on the
  // context's clock (smooth scroll-into-view); a later glide of the same
  // element replaces it.
  void glide_scroll(Element& scroller, float left, float top);

  // The clipboard the text fields copy to and paste from; empty readers
  // and writers make copy and paste do nothing.
  using ClipboardGet = std::function<std::string()>;
  using ClipboardSet = std::function<void(const std::string&)>;
  void SetClipboard(ClipboardGet get, ClipboardSet set) {
    clipboard_get_ = std::move(get);
    clipboard_set_ = std::move(set);
  }
  std::string clipboard_text() const { return clipboard_get_ ? clipboard_get_() : std::string(); }
  void set_clipboard_text(const std::string& text) const {
    if (clipboard_set_) clipboard_set_(text);
  }
  bool layout_dirty() const { return layout_dirty_; }
  void mark_layout_dirty() { layout_dirty_ = true; }
  // How many boxes the last update laid out anew (cached layouts reused
  // and boxes only moved do not count).
  int boxes_laid_out() const { return boxes_laid_out_; }
  void count_box_laid_out() { ++boxes_laid_out_; }

 private:
  std::string name_;
  int width_, height_;
  float dp_ratio_ = 1.0f;
  FileReader file_reader_;
  ImageSizer image_sizer_;
  ImageLoader image_loader_;
  FontEngine* font_engine_ = nullptr;
  std::vector<std::string> default_sheets_;
  std::map<std::string, std::shared_ptr<const StyleSheet>> sheet_cache_;
  std::vector<std::unique_ptr<ElementDocument>> documents_;
  bool layout_dirty_ = true;
  // The viewport or the documents changed: every document is laid out
  // from its top (cached layouts still serve).
  bool full_layout_ = true;
  int boxes_laid_out_ = 0;

  void update_hover(int modifiers);
  EventParameters mouse_parameters(int button, int modifiers) const;

  ObserverPtr<Element> focus_;
  // The focused element was given the focus while disabled (so that it can
  // be read); it keeps it while it stays disabled.
  bool focus_given_disabled_ = false;
  ObserverPtr<Element> hover_;
  std::vector<ObserverPtr<Element>> hover_chain_;
  std::vector<ObserverPtr<Element>> active_chain_;
  ObserverPtr<Element> pressed_;
  int mouse_x_ = -1, mouse_y_ = -1;
  int press_x_ = 0, press_y_ = 0;
  bool mouse_inside_ = false;
  bool dragging_ = false;
  uint32_t buttons_ = 0;
  struct Glide {
    ObserverPtr<Element> element;
    float from_left, from_top, to_left, to_top;
    double start;
  };
  std::vector<Glide> glides_;
  std::function<double()> time_source_;
  ClipboardGet clipboard_get_;
  ClipboardSet clipboard_set_;
};

// Feeds one SDL event (an SDL_Event) to the context: mouse motion, buttons,
// wheel, keys, text input and the pointer leaving the window. Returns true
// when the context did not consume it.
bool ProcessSdlEvent(Context& context, const void* sdl_event);

}  // namespace qstl::rml
