// The data-folder row and the path helpers of the settings pages: a path
// split into parts for the help pane, a home folder shown as "~", and the
// folder handed to the system as a "file://" URL.
#include <SDL3/SDL_misc.h>
#include <fmt/format.h>

#include <cstdlib>

#include "qstl/data_folder.h"
#include "qstl/ui/elements.h"
#include "qstl/ui/settings_rows.h"

namespace qstl::ui {
namespace {

std::function<bool(const std::string&)>& open_url_handler() {
  static auto* handler = new std::function<bool(const std::string&)>();  // lives until exit
  return *handler;
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

const std::string& data_folder_path() {
  static const std::string* path = new std::string(qstl::data_folder());  // lives until exit
  return *path;
}

std::string path_parts_rml(const std::string& path) {
  std::string rml;
  size_t at = 0;
  while (at < path.size()) {
    const size_t separator = path.find_first_of("/\\", at);
    const size_t end = separator == std::string::npos ? path.size() : separator + 1;
    rml += "<path-part>" + escape_rml(std::string_view(path).substr(at, end - at)) + "</path-part>";
    at = end;
  }
  return rml;
}

std::string shorten_home(const std::string& path) {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return path;
  const std::string_view prefix(home);
  if (path.compare(0, prefix.size(), prefix) != 0) return path;
  if (path.size() == prefix.size() || path[prefix.size()] == '/') return "~" + path.substr(prefix.size());
  return path;
}

std::string folder_url(const std::string& path) {
  std::string normal = path;
  for (char& c : normal) {
    if (c == '\\') c = '/';
  }
  // A drive path ("C:/...") takes the root slash of a file URL first.
  const bool drive = normal.size() >= 2 && normal[1] == ':' &&
                     ((normal[0] >= 'A' && normal[0] <= 'Z') || (normal[0] >= 'a' && normal[0] <= 'z'));
  std::string url = drive ? "file:///" : "file://";
  for (size_t i = 0; i < normal.size(); ++i) {
    const auto c = static_cast<unsigned char>(normal[i]);
    if (unreserved(c) || c == '/' || (drive && i == 1)) {
      url += static_cast<char>(c);
    } else {
      url += fmt::format("%{:02X}", c);
    }
  }
  return url;
}

bool open_folder(const std::string& path) {
  if (path.empty()) return false;
  const std::string url = folder_url(path);
  if (const auto& handler = open_url_handler()) return handler(url);
  return SDL_OpenURL(url.c_str());
}

void set_open_url_handler(std::function<bool(const std::string&)> handler) { open_url_handler() = std::move(handler); }

namespace {

// The row's value text, fixed at its first use like the path itself.
const std::string& data_folder_text() {
  static const std::string* text = new std::string(shorten_home(data_folder_path()));  // lives until exit
  return *text;
}

}  // namespace

void add_data_folder_row(RowBuilder& rows) {
  RowSpec spec;
  spec.label = "Data Folder";
  spec.help = fmt::format("Where {} keeps your settings, saves, controller layouts and logs.", product_name());
  spec.extra_help = [](Pane& help) {
    add_rml_div(help, "<file-path>" + path_parts_rml(data_folder_path()) + "</file-path>");
    Button* button = help.add_button("Open Folder");
    button->element()->SetClass("compact", true);
    button->on_pressed([] {
      if (open_folder(data_folder_path())) play_sound(1);
    });
  };
  rows.add_action(std::move(spec), [] { (void)open_folder(data_folder_path()); }, [] { return data_folder_text(); },
                  nullptr);
}

}  // namespace qstl::ui
