// Documents and their stacks. Every screen of the UI is a Document: one
// document of the shared context, the listeners it owns and its place on the
// main or the overlay stack. The stacks own their documents; a document
// closed with hide(true) leaves its stack at the end of the frame. Main
// thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qstl/ui/ui.h"

namespace qstl::ui {

// The layer of a document: 0 the veil and pop-overs, 2 the start menu,
// 3 windows, 4 the in-game menu bar, 5 overlays.
using DocumentScope = int;
inline constexpr DocumentScope kScopeVeil = 0;
inline constexpr DocumentScope kScopeStartMenu = 2;
inline constexpr DocumentScope kScopeWindow = 3;
inline constexpr DocumentScope kScopeMenuBar = 4;
inline constexpr DocumentScope kScopeOverlay = 5;

using EventCallback = std::function<void(Rml::Event&)>;

// Whether key presses on the element edit text (an "input").
bool is_text_entry(const Rml::Element* element);

// A listener owned by a document or component; it unregisters itself when
// destroyed and forgets its element when the element goes first.
class OwnedListener : public Rml::EventListener {
 public:
  OwnedListener(Rml::Element* element, Rml::EventId id, EventCallback callback, bool capture);
  ~OwnedListener() override;
  void ProcessEvent(Rml::Event& event) override;
  void OnDetach(Rml::Element* element) override;

 private:
  Rml::ObserverPtr<Rml::Element> element_;
  Rml::EventId id_;
  EventCallback callback_;
  bool capture_;
};

class Document {
 public:
  // Loads the markup as a document of the shared context with the style
  // sheet "res/rml/global.rcss". A pass-through document keeps no
  // navigation command for itself: it hands them to the topmost
  // interactive document.
  Document(const std::string& rml, bool pass_through, DocumentScope scope);
  virtual ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Shows the document (clearing the hidden-for-input flag) and gives the
  // default focus when nothing inside it has the focus.
  virtual void show();
  // Hides it; with `close` it counts as closed and leaves its stack at the
  // end of the frame.
  virtual void hide(bool close);
  virtual void update();
  virtual bool focus_default();
  virtual bool is_open() const;
  // Neither closed nor hidden for input.
  virtual bool is_interactive() const;
  // Whether it stays where it is while the start menu launches.
  virtual bool stays_in_place() const;
  // Whether hiding every document keeps it (hidden but not closed).
  virtual bool is_persistent() const;
  virtual bool blocks_below() const;
  virtual void suspend();
  virtual void resume();
  // The base toggles the document on the menu command (cue 4 opening,
  // 5 closing) unless a lower interactive document blocks it; true for the
  // menu command only.
  virtual bool handle_nav_command(Rml::Event& event, NavCommand command);

  void listen(Rml::Element* element, Rml::EventId id, EventCallback callback, bool capture = false);
  bool has_focus() const;
  // Runs handle_nav_command for a key event when the document is
  // interactive and either open or given the menu command.
  bool dispatch_nav_event(Rml::Event& event);
  bool add_style_text(const std::string& rcss);

  Rml::ElementDocument* document() const { return document_; }
  Rml::Element* get(const std::string& id) const;
  DocumentScope scope() const { return scope_; }
  bool pass_through() const { return pass_through_; }
  bool is_closed() const { return closed_; }
  bool is_hidden_for_input() const { return hidden_for_input_; }
  void set_hidden_for_input(bool hidden) { hidden_for_input_ = hidden; }

 private:
  void on_key_down(Rml::Event& event);

  Rml::ElementDocument* document_ = nullptr;
  bool pass_through_;
  DocumentScope scope_;
  bool closed_ = false;
  bool hidden_for_input_ = false;
  bool open_at_suspend_ = false;
  std::vector<std::unique_ptr<OwnedListener>> listeners_;
};

// Takes ownership and appends the document to the overlay stack or the main
// stack, shows it when asked and refreshes the input capture.
Document* push_document(std::unique_ptr<Document> document, bool show, bool overlay = false);
Document* top_interactive_document();
// Every document of the main stack, bottom first, that is not closed, not
// hidden for input and open.
void for_each_open_document(const std::function<void(Document&)>& callback);
// Every document of the main stack, bottom first (closed ones included).
void for_each_document(const std::function<void(Document&)>& callback);
void apply_top_document_state();
void update_input_capture();
bool any_document_captures_input();
// A start-menu document (scope 2) on the main stack is interactive.
bool any_prelaunch_interactive();
// Hides every open document of the main stack, closing those that are not
// persistent, and refreshes the input capture.
void hide_all_documents();
// Number of documents on the main or overlay stack (closed ones until the
// frame ends).
int stack_size(bool overlay = false);

namespace detail {
Document* find_interactive_from_top(const std::function<bool(Document&)>& match);
void hide_interactive_above(Document* document);
void suspend_start_menu();
}  // namespace detail

// Brings an open document of type T to the top of the main stack, or makes
// one with the factory and pushes it, suspending the start menu.
template <typename T>
T* pop_to_or_push(const std::function<std::unique_ptr<T>()>& factory, const std::function<void(T&)>& callback) {
  if (Document* found = detail::find_interactive_from_top([](Document& d) { return dynamic_cast<T*>(&d) != nullptr; })) {
    T* document = static_cast<T*>(found);
    detail::hide_interactive_above(document);
    if (callback) callback(*document);
    document->show();
    document->focus_default();
    update_input_capture();
    return document;
  }
  std::unique_ptr<T> made = factory();
  T* document = made.get();
  if (callback) callback(*document);
  detail::suspend_start_menu();
  push_document(std::move(made), true, false);
  document->focus_default();
  return document;
}

}  // namespace qstl::ui
