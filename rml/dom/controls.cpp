// The text field and progress controls.
#include "rml/controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "rml/context.h"

namespace qstl::rml {
namespace {

// Byte offsets of every code point start, plus the end.
std::vector<size_t> boundaries(const std::string& s) {
  // UTF-8 continuation bytes start with the bits 10, so the mask test skips them and keeps lead
  // bytes and ASCII. For "hé" (68 C3 A9) the result is 0, 1 and the end, 3.
  std::vector<size_t> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  }
  // The end entry keeps the list non-empty even for an empty string, so length_of can subtract one
  // and take can index the position just past the last code point.
  out.push_back(s.size());
  return out;
}

int length_of(const std::string& s) { return static_cast<int>(boundaries(s).size()) - 1; }

// Cuts the half-open range [from, to), counted in code points rather than bytes, so a multi-byte
// character is never split. take("héllo", 1, 3) reads bytes 1 to 4 and gives "él".
std::string take(const std::string& s, int from, int to) {
  auto b = boundaries(s);
  int n = static_cast<int>(b.size()) - 1;
  from = std::clamp(from, 0, n);
  // from is clamped first so that it can serve as the lower bound here; a reversed range then
  // yields an empty string.
  to = std::clamp(to, from, n);
  return s.substr(b[static_cast<size_t>(from)], b[static_cast<size_t>(to)] - b[static_cast<size_t>(from)]);
}

float number_attribute(const Element& e, const char* name, float fallback) {
  std::string text = e.GetAttribute(name);
  if (text.empty()) return fallback;
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  // Only a leading number is needed, so "50%" reads as 50. Text with no number at the start,
  // infinity and NaN all give the fallback.
  if (end == text.c_str() || !std::isfinite(v)) return fallback;
  return v;
}

}  // namespace

ElementPtr create_element(const std::string& tag) {
  if (tag == "input") return std::make_unique<ElementFormControlInput>();
  if (tag == "progress") return std::make_unique<ElementProgress>();
  return std::make_unique<Element>(tag);
}

ElementFormControlInput::ElementFormControlInput() : Element("input") { shown(); }

// The text child can be removed or destroyed through the ordinary tree calls. The observer turns
// null on destruction, and the parent test catches a child that lives on elsewhere; in both cases
// a new child is built from shown_text_.
ElementText& ElementFormControlInput::shown() {
  if (Element* e = shown_.get(); e != nullptr && e->GetParentNode() == this) return static_cast<ElementText&>(*e);
  auto text = std::make_unique<ElementText>(shown_text_);
  text->set_internal(true);
  Element* added = AppendChild(std::move(text));
  shown_ = added->GetObserverPtr();
  return static_cast<ElementText&>(*added);
}

ElementFormControlInput::~ElementFormControlInput() = default;

int ElementFormControlInput::max_length() const {
  std::string text = GetAttribute("maxlength");
  int v = -1;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole attribute must be a non-negative int. "12px", "-3", an empty string and an
  // overflowing number all mean no limit, returned as -1, while "0" is a real limit.
  return ec == std::errc() && p == text.data() + text.size() && v >= 0 ? v : -1;
}

void ElementFormControlInput::refresh_shown() {
  std::string value = GetValue();
  std::string shown;
  // Emptiness is tested before the password type, so a placeholder stays readable in a password
  // field.
  if (value.empty()) {
    shown = GetAttribute("placeholder");
  } else if (is_password()) {
    // One bullet for each code point, not each byte, keeps the mask as long as the value in caret
    // units.
    for (int i = length_of(value); i > 0; --i) shown += "\xE2\x80\xA2";  // U+2022
  } else {
    shown = value;
  }
  SetPseudoClass("placeholder-shown", value.empty());
  // Stored before shown() runs, because a replacement child takes its text from this field.
  shown_text_ = shown;
  this->shown().SetText(shown);
}

void ElementFormControlInput::OnAttributeChange(const std::string& name) {
  if (name == "value" || name == "placeholder" || name == "type") {
    if (name == "value") {
      // A shorter value could leave the caret or anchor past its end, so both are pulled back to
      // the new length.
      int n = length_of(GetValue());
      caret_ = std::min(caret_, n);
      anchor_ = std::min(anchor_, n);
    }
    refresh_shown();
  }
}

// Cuts the value to maxlength and puts the caret at the end, without dispatching Change.
// SetAttribute returns early on an equal value, so the caret and the shown text are updated here
// as well.
void ElementFormControlInput::SetValue(const std::string& value) {
  int limit = max_length();
  std::string v = limit >= 0 && length_of(value) > limit ? take(value, 0, limit) : value;
  SetAttribute("value", v);
  caret_ = anchor_ = length_of(v);
  refresh_shown();
}

void ElementFormControlInput::GetSelection(int& start, int& end) const {
  // The caret may lie on either side of the anchor; callers get them in order, and equal ends mean
  // nothing is selected.
  start = std::min(caret_, anchor_);
  end = std::max(caret_, anchor_);
}

void ElementFormControlInput::SetSelection(int start, int end) {
  int n = length_of(GetValue());
  // end becomes the caret, the side that later Shift moves extend.
  anchor_ = std::clamp(start, 0, n);
  caret_ = std::clamp(end, 0, n);
}

// Changes the value and collapses the caret to the start of the removed range. It sends no event;
// the key handlers follow it with changed().
void ElementFormControlInput::erase_selection() {
  int s, e;
  GetSelection(s, e);
  if (s == e) return;
  std::string v = GetValue();
  SetAttribute("value", take(v, 0, s) + take(v, e, length_of(v)));
  caret_ = anchor_ = s;
}

void ElementFormControlInput::insert(const std::string& raw) {
  // Control characters (newlines, tabs) are not typed into a field.
  std::string text;
  for (char c : raw) {
    // The cast matters where char is signed: bytes from 0x80 up would be negative and multi-byte
    // characters would be lost.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
  }
  // The selection goes first so that its length counts as free room. With maxlength 5 and "ell"
  // selected in "hello", pasting "abcd" leaves "ho", room for 3, and gives "habco" with the caret
  // at 4.
  erase_selection();
  std::string v = GetValue();
  int limit = max_length();
  // The value can already exceed the limit when the attribute was set directly, hence the floor of
  // zero.
  int room = limit < 0 ? length_of(text) : std::max(0, limit - length_of(v));
  text = take(text, 0, room);
  if (text.empty()) return;
  SetAttribute("value", take(v, 0, caret_) + text + take(v, caret_, length_of(v)));
  caret_ = anchor_ = caret_ + length_of(text);
  changed(false);
}

void ElementFormControlInput::changed(bool linebreak) {
  // The shown text is brought up to date before listeners run.
  refresh_shown();
  DispatchEvent(EventId::Change, {{"value", GetValue()}, {"linebreak", linebreak ? 1 : 0}});
}

void ElementFormControlInput::ProcessDefaultAction(Event& event) {
  if (IsDisabled()) return;
  Context* context = GetContext();
  if (event.GetId() == EventId::Textinput) {
    insert(event.GetParameter("text", std::string()));
    return;
  }
  if (event.GetId() != EventId::Keydown) return;
  int key = event.GetParameter("key_identifier", 0);
  bool shift = event.GetParameter("shift_key", 0) != 0;
  bool ctrl = event.GetParameter("ctrl_key", 0) != 0 || event.GetParameter("meta_key", 0) != 0;
  std::string v = GetValue();
  int n = length_of(v);
  int s, e;
  GetSelection(s, e);
  // Without Shift the anchor follows the caret and the selection collapses; with Shift it stays
  // put and the selection grows or shrinks.
  auto move = [&](int to) {
    caret_ = std::clamp(to, 0, n);
    if (!shift) anchor_ = caret_;
  };
  switch (key) {
    // A plain arrow first collapses a selection to its near edge: with 2 to 5 selected, Left goes
    // to 2 and Right to 5. Otherwise the caret moves by one code point.
    case Input::KI_LEFT: move(!shift && s != e ? s : caret_ - 1); break;
    case Input::KI_RIGHT: move(!shift && s != e ? e : caret_ + 1); break;
    case Input::KI_HOME: move(0); break;
    case Input::KI_END: move(n); break;
    case Input::KI_BACK:
      // With nothing selected, the code point before the caret is selected so that erase_selection
      // can remove it. At position 0 nothing happens and no Change is sent. Delete does the same
      // forwards.
      if (s == e && caret_ > 0) anchor_ = caret_ - 1;
      if (s != e || caret_ > 0) {
        erase_selection();
        changed(false);
      }
      break;
    case Input::KI_DELETE:
      if (s == e && caret_ < n) anchor_ = caret_ + 1;
      if (s != e || caret_ < n) {
        erase_selection();
        changed(false);
      }
      break;
    case Input::KI_A:
      if (ctrl) SetSelection(0, n);
      break;
    case Input::KI_C:
    case Input::KI_X:
      // A masked field never hands its text out.
      if (ctrl && s != e && !is_password() && context != nullptr) {
        context->set_clipboard_text(take(v, s, e));
        if (key == Input::KI_X) {
          erase_selection();
          changed(false);
        }
      }
      break;
    case Input::KI_V:
      // Pasting goes through insert, so control characters are dropped and maxlength applies as
      // for typing.
      if (ctrl && context != nullptr) insert(context->clipboard_text());
      break;
    case Input::KI_RETURN:
    case Input::KI_NUMPADENTER:
      // The value is unchanged here; linebreak tells listeners that Return was pressed.
      changed(true);
      break;
    default: break;
  }
}

ElementProgress::ElementProgress() : Element("progress") {}
ElementProgress::~ElementProgress() = default;

float ElementProgress::GetFraction() const {
  float max = number_attribute(*this, "max", 1.0f);
  float value = number_attribute(*this, "value", 0.0f);
  // A zero or negative max would make the division meaningless, so it counts as no progress.
  // Otherwise 30 of 120 gives 0.25, and a value above max gives 1.
  if (!(max > 0.0f)) return 0.0f;
  return std::clamp(value / max, 0.0f, 1.0f);
}

}  // namespace qstl::rml
