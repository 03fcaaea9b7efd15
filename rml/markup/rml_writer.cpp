// Writes an element's children back as markup: tags with their attributes in
// the order they were set, text escaped, childless elements self-closed.
#include "rml/markup.h"

#include "rml/element.h"

namespace qstl::rml {
namespace {

void write_element(const Element& element, std::string& out) {
  if (element.IsInternal()) return;
  if (element.IsTextNode()) {
    out += escape_rml(static_cast<const ElementText&>(element).GetText());
    return;
  }
  out += '<';
  out += element.GetTagName();
  for (const auto& [name, value] : element.GetAttributes()) {
    out += ' ';
    out += name;
    out += "=\"";
    out += escape_rml(value);
    out += '"';
  }
  bool empty = true;
  for (const ElementPtr& c : element.children_list()) empty = empty && c->IsInternal();
  if (empty) {
    out += "/>";
    return;
  }
  out += '>';
  out += write_inner_rml(element);
  out += "</";
  out += element.GetTagName();
  out += '>';
}

}  // namespace

std::string write_inner_rml(const Element& element) {
  std::string out;
  for (const ElementPtr& child : element.children_list()) write_element(*child, out);
  return out;
}

}  // namespace qstl::rml
