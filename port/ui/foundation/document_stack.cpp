// The main and overlay document stacks.
#include <algorithm>

#include "qstl/runtime/display_timing.h"
#include "qstl/ui/document.h"
#include "ui/foundation/ui_state.h"

namespace qstl::ui {

using detail::state;

// Keeps the documents in two stacks in the shared state, with the last entry on top. Documents
// enter through push_document and leave through remove_closed_documents; in between, showing,
// hiding and closing change the document but not its place. Searches and walks for routing and
// capture read the main stack alone. The capture flag is a stored result, so code that changes
// what is open must call update_input_capture afterwards.
Document* push_document(std::unique_ptr<Document> document, bool show, bool overlay) {
  if (document == nullptr) return nullptr;
  Document* pushed = document.get();
  (overlay ? state().overlay_stack : state().main_stack).push_back(std::move(document));
  if (show) pushed->show();
  update_input_capture();
  return pushed;
}

Document* top_interactive_document() {
  auto& stack = state().main_stack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if ((*it)->is_interactive()) return it->get();
  }
  return nullptr;
}

void for_each_open_document(const std::function<void(Document&)>& callback) {
  auto& stack = state().main_stack;
  // Index and size are read afresh on each pass, so a callback may push a document without
  // breaking the walk; the new one is then visited too.
  for (size_t i = 0; i < stack.size(); ++i) {
    Document& d = *stack[i];
    if (!d.is_closed() && !d.is_hidden_for_input() && d.is_open()) callback(d);
  }
}

void for_each_document(const std::function<void(Document&)>& callback) {
  auto& stack = state().main_stack;
  for (size_t i = 0; i < stack.size(); ++i) callback(*stack[i]);
}

void apply_top_document_state() {
  if (Document* top = top_interactive_document()) top->resume();
  update_input_capture();
}

bool any_document_captures_input() {
  for (const auto& d : state().main_stack) {
    // A shown pass-through document does not count, so it can be on screen while input still
    // reaches what lies behind the UI.
    if (!d->pass_through() && !d->is_closed() && !d->is_hidden_for_input() && d->is_open()) return true;
  }
  return false;
}

void update_input_capture() { state().captures_input = any_document_captures_input(); }

bool any_prelaunch_interactive() {
  return std::any_of(state().main_stack.begin(), state().main_stack.end(), [](const auto& d) {
    return d->scope() == kScopeStartMenu && d->is_interactive();
  });
}

void hide_all_documents() {
  // Persistent documents are hidden and can be shown again; the others are also marked closed and
  // go at the next sweep.
  for_each_open_document([](Document& d) { d.hide(!d.is_persistent()); });
  update_input_capture();
}

int stack_size(bool overlay) {
  return static_cast<int>((overlay ? state().overlay_stack : state().main_stack).size());
}

namespace detail {

void remove_closed_documents() {
  for (auto* stack : {&state().main_stack, &state().overlay_stack}) {
    // Destroying a document may close others; collect first, then destroy.
    std::vector<std::unique_ptr<Document>> gone;
    for (auto it = stack->begin(); it != stack->end();) {
      if ((*it)->is_closed()) {
        gone.push_back(std::move(*it));
        it = stack->erase(it);
      } else {
        ++it;
      }
    }
    // If one of these destructors closes a document of this same stack, that one stays until the
    // next call, because the loop over the stack has ended.
    gone.clear();
  }
}

Document* find_interactive_from_top(const std::function<bool(Document&)>& match) {
  auto& stack = state().main_stack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if ((*it)->is_interactive() && match(**it)) return it->get();
  }
  return nullptr;
}

void hide_interactive_above(Document* document) {
  auto& stack = state().main_stack;
  bool above = false;
  for (size_t i = 0; i < stack.size(); ++i) {
    // A document that is not on the main stack is never matched, and then nothing is hidden.
    if (stack[i].get() == document) {
      above = true;
      continue;
    }
    if (above && stack[i]->is_interactive()) stack[i]->hide(false);
  }
}

void suspend_start_menu() {
  for (const auto& d : state().main_stack) {
    // Suspending, unlike a plain hide, records whether the document was open, so resume can bring
    // it back.
    if (d->scope() == kScopeStartMenu && d->is_interactive()) d->suspend();
  }
}

}  // namespace detail

}  // namespace qstl::ui
