// The document base: loading, showing and hiding, owned listeners and the
// routing of key presses to navigation commands.
#include "qstl/ui/document.h"

#include "ui/foundation/ui_state.h"

namespace qstl::ui {

// Loads an RML document into the shared context and turns key presses on it into navigation
// commands. A keydown listener set by the constructor leads to on_key_down, which picks this
// document or the topmost interactive one; dispatch_nav_event then filters the command before the
// virtual handle_nav_command acts on it. Being interactive rests on the closed and
// hidden-for-input flags, while being open means the element is shown, so a hidden document can
// still react to the menu command. Listeners belong to the document and go before it is unloaded.
bool is_text_entry(const Rml::Element* element) {
  return element != nullptr && element->GetTagName() == "input";
}

OwnedListener::OwnedListener(Rml::Element* element, Rml::EventId id, EventCallback callback, bool capture)
    : element_(element->GetObserverPtr()), id_(id), callback_(std::move(callback)), capture_(capture) {
  // The element is given the address of this object, so the listener must not move; listen keeps
  // each one behind a unique_ptr, which lets the vector grow.
  element->AddEventListener(id, this, capture);
}

OwnedListener::~OwnedListener() {
  // Removal needs the same id and capture flag as the registration. An element that is already
  // gone leaves the observer empty, and nothing is left to undo.
  if (Rml::Element* element = element_.get()) element->RemoveEventListener(id_, this, capture_);
}

void OwnedListener::ProcessEvent(Rml::Event& event) {
  if (callback_) callback_(event);
}

void OwnedListener::OnDetach(Rml::Element*) { element_.reset(); }

Document::Document(const std::string& rml, bool pass_through, DocumentScope scope)
    : pass_through_(pass_through), scope_(scope) {
  Rml::Context* context = ui::context();
  if (context == nullptr) return;
  document_ = context->LoadDocumentFromMemory(rml);
  document_->z_order = scope;
  listen(document_, Rml::EventId::Keydown, [this](Rml::Event& event) { on_key_down(event); }, false);
}

Document::~Document() {
  // Listeners detach first, while the elements they are registered on still exist.
  listeners_.clear();
  if (document_ != nullptr) {
    if (Rml::Context* context = document_->GetContext()) context->UnloadDocument(document_);
  }
}

void Document::show() {
  hidden_for_input_ = false;
  if (document_ == nullptr) return;
  document_->Show();
  // Focus already inside this document is kept, so a second show does not throw the user back to
  // the default element.
  if (!has_focus()) focus_default();
}

void Document::hide(bool close) {
  // Closing just sets a flag here; the object stays on its stack until remove_closed_documents
  // destroys it, so a document can close itself from its own handler.
  if (close) closed_ = true;
  if (document_ == nullptr) return;
  if (has_focus()) document_->GetContext()->set_focus(nullptr, false);
  document_->Hide();
}

void Document::update() {}
bool Document::focus_default() { return false; }
bool Document::is_open() const { return document_ != nullptr && document_->IsShown(); }
bool Document::is_interactive() const { return !closed_ && !hidden_for_input_; }
bool Document::stays_in_place() const { return false; }
bool Document::is_persistent() const { return false; }
bool Document::blocks_below() const { return false; }

void Document::suspend() {
  // Must be read before hide, which makes is_open false. For the same reason a second suspend
  // without a resume between would record false.
  open_at_suspend_ = is_open();
  hide(false);
}

void Document::resume() {
  if (open_at_suspend_) {
    open_at_suspend_ = false;
    show();
  } else {
    focus_default();
  }
}

bool Document::handle_nav_command(Rml::Event&, NavCommand command) {
  if (command != NavCommand::menu) return false;
  // A lower interactive document may keep the documents above it in place.
  bool blocked = false;
  bool below = true;
  // The walk runs from the bottom of the main stack, so below holds until this document is met.
  // For a document on the overlay stack it stays true throughout.
  for_each_document([&](Document& d) {
    if (&d == this) below = false;
    if (below && d.is_interactive() && d.blocks_below()) blocked = true;
  });
  // Reports the command as handled although nothing was toggled, so that it is not offered
  // further.
  if (blocked) return true;
  if (is_open()) {
    hide(false);
    play_sound(5);
  } else {
    show();
    play_sound(4);
  }
  // Capture is computed from which documents are open, so it is refreshed after the toggle.
  update_input_capture();
  return true;
}

void Document::listen(Rml::Element* element, Rml::EventId id, EventCallback callback, bool capture) {
  if (element == nullptr) return;
  listeners_.push_back(std::make_unique<OwnedListener>(element, id, std::move(callback), capture));
}

bool Document::has_focus() const {
  Rml::Context* context = ui::context();
  if (context == nullptr || document_ == nullptr) return false;
  Rml::Element* focus = context->GetFocusElement();
  return focus != nullptr && focus->GetOwnerDocument() == document_;
}

bool Document::dispatch_nav_event(Rml::Event& event) {
  const NavCommand command = nav_command_of(event);
  if (command == NavCommand::none || !is_interactive()) return false;
  // The menu command passes for a hidden document because it is what opens one; the others need it
  // shown.
  if (command != NavCommand::menu && !is_open()) return false;
  return handle_nav_command(event, command);
}

bool Document::add_style_text(const std::string& rcss) {
  return document_ != nullptr && document_->SetStyleText(rcss);
}

Rml::Element* Document::get(const std::string& id) const {
  return document_ != nullptr ? document_->GetElementById(id) : nullptr;
}

void Document::on_key_down(Rml::Event& event) {
  NavCommand command = nav_command_of(event);
  // Keys typed into a text field edit it; only Escape and the menu key
  // navigate from there, and nothing may stop the field's own handling.
  const bool typing = is_text_entry(event.GetTargetElement());
  if (typing && command != NavCommand::close && command != NavCommand::menu) return;
  if (pass_through_) {
    // Navigation belongs to the topmost interactive document.
    Document* top = top_interactive_document();
    if (command != NavCommand::none && top != nullptr && top != this && top->dispatch_nav_event(event)) {
      event.StopPropagation();
    }
    return;
  }
  if (command != NavCommand::none && dispatch_nav_event(event)) {
    event.StopPropagation();
    return;
  }
  // Keys stay in an open, interactive document; the menu command goes on
  // to the documents that may toggle on it.
  if (!typing && command != NavCommand::menu && is_open() && is_interactive()) event.StopPropagation();
}

}  // namespace qstl::ui
