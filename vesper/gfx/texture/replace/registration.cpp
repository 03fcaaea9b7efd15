// Registering and removing replacements, and the folder scan.
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "gfx/texture/replace/registry_state.h"
#include "gfx/texture/texture_lifetime.h"
#include "vesper/io/file_stream.h"
#include "vesper/log.h"

namespace vesper::texture {
namespace {

// Turns memory images, callback-read files and disk files into entries of the shared registry, and
// takes them out again. The register functions fill a Registration and hand it to add, which
// numbers it under the registry mutex and drops the key's resolved texture. A folder scan collects
// paths, sorts them and registers the first file of a key. Removal closes read states, cancels
// queued loads and erases entries under the mutex, then waits for running reads after releasing
// it.
constexpr Module kLog{"vesper::texture"};
// Folder depth below the root that a scan descends to.
constexpr int kMaxScanDepth = 32;

std::string utf8(const std::filesystem::path& path) {
  // path_to_utf8 can throw; falling back to the native string keeps one odd name from ending a
  // scan.
  try {
    return path_to_utf8(path);
  } catch (const std::exception&) {
    return path.string();
  }
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive first, then by raw bytes.
int compare_component(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(lower(a[i]));
    const auto y = static_cast<unsigned char>(lower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Reached when the names differ at most in case: "A" against "a" ties in the loop and the raw
  // bytes put "A" (0x41) first. Without this, their order would depend on the directory listing.
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Compares name by name, not as one string: "a/z.dds" sorts before "a-b/c.dds" because "a" is the
// shorter first name, while a string compare would put '-' (0x2D) before '/' (0x2F).
bool components_less(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int c = compare_component(a[i], b[i]);
    if (c != 0) return c < 0;
  }
  return a.size() < b.size();
}

std::vector<std::string> components_of(const std::filesystem::path& path) {
  std::vector<std::string> out;
  for (const auto& part : path) {
    const std::string text = utf8(part);
    if (!text.empty() && text != "/") out.push_back(text);
  }
  return out;
}

bool inside_folder(const std::vector<std::string>& folder, const std::vector<std::string>& file) {
  // An empty folder must match nothing: scan_directory passes an empty list when dumps are off,
  // and as a prefix it would exclude every file.
  if (folder.empty() || folder.size() > file.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (!equals_ignore_case(folder[i], file[i])) return false;
  }
  return true;
}

RegistrationHandle add(Registration reg, const RegistryKey& key) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  reg.id = r.next_id++;
  reg.sequence = r.next_sequence++;
  const RegistrationHandle handle{reg.id, key};
  std::vector<Registration>& list = r.map[key];
  list.push_back(std::move(reg));
  // hash_keys counts registrations under tag 1, not distinct keys: two for the same key add 2.
  // lookup_by_key skips matching when it is 0, so each removal path has to keep it in step.
  if (key.tag == 1) ++r.hash_keys;
  if (list.back().kind != kKindMemory) queue_preview_load(request_of(key, list.back()));
  // The new entry may outrank the one whose texture is resolved, so the next lookup has to choose
  // again.
  drop_resolved(r, key);
  gfx::request_texture_object_reset();
  return handle;
}

// Steps before removal: closes the read state and takes queued loads out.
void close_registration(const Registration& reg,
                        std::vector<std::shared_ptr<VirtualReadState>>& states) {
  // Runs with the registry mutex held and so does not wait for a running callback; the states
  // gathered here go to wait_idle later. The copied shared_ptr keeps a state alive after its
  // registration is erased.
  if (reg.read_state) {
    {
      std::lock_guard lock(reg.read_state->mutex);
      reg.read_state->closed = true;
    }
    reg.read_state->changed.notify_all();
    states.push_back(reg.read_state);
  }
  cancel_queued_loads(reg.id);
}

// Returns false for an empty handle or one already removed, so removing twice changes nothing. The
// caller holds the registry mutex.
bool remove_one(Registry& r, const RegistrationHandle& handle,
                std::vector<std::shared_ptr<VirtualReadState>>& states) {
  if (handle.id == 0) return false;
  const auto it = r.map.find(handle.key);
  if (it == r.map.end()) return false;
  auto& list = it->second;
  const auto reg = std::find_if(list.begin(), list.end(),
                                [&](const Registration& x) { return x.id == handle.id; });
  if (reg == list.end()) return false;
  close_registration(*reg, states);
  if (handle.key.tag == 1 && r.hash_keys != 0) --r.hash_keys;
  r.failed.erase(handle.id);
  drop_resolved(r, handle.key);
  list.erase(reg);
  // A key never stays in the map with an empty list: resolve_key and report_missing use the winner
  // without a null check.
  if (list.empty()) r.map.erase(it);
  return true;
}

// Call without the registry mutex, or lookups would stall behind a slow read. Called from inside a
// read callback, it would wait for itself.
void wait_idle(const std::vector<std::shared_ptr<VirtualReadState>>& states) {
  for (const auto& state : states) {
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return state->busy == 0; });
  }
}

struct Candidate {
  std::filesystem::path path;
  std::vector<std::string> components;
};

// Walks the root, following folder links only into folders not seen
// before (by device and inode) and no deeper than kMaxScanDepth. An entry
// whose status cannot be read is logged and skipped.
void collect(const std::filesystem::path& root, const std::vector<std::string>& dump_components,
             std::vector<Candidate>& out) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::pair<uint64_t, uint64_t>> seen;
  const auto identity = [](const fs::path& p, std::pair<uint64_t, uint64_t>& id) {
    struct stat st {};
    // stat follows links, so a link and its target give the same pair; that is how loops and
    // second ways into a folder are found.
    if (::stat(p.c_str(), &st) != 0) return false;
    id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
  };
  std::pair<uint64_t, uint64_t> root_id;
  if (identity(root, root_id)) seen.push_back(root_id);
  fs::recursive_directory_iterator it(root,
                                      fs::directory_options::follow_directory_symlink |
                                          fs::directory_options::skip_permission_denied,
                                      ec);
  if (ec) return;
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) {
      kLog.warn("texture_replacement: folder scan of {} ended early: {}", utf8(root), ec.message());
      return;
    }
    const fs::directory_entry& entry = *it;
    std::error_code status_error;
    const fs::file_status status = entry.status(status_error);
    if (status_error && status_error != std::errc::no_such_file_or_directory) {
      kLog.warn("texture_replacement: cannot read {}: {}", utf8(entry.path()),
                status_error.message());
      continue;
    }
    if (fs::is_directory(status)) {
      std::pair<uint64_t, uint64_t> id;
      const bool known = identity(entry.path(), id);
      // Entries directly in the root have depth 0, so a folder at depth 30 is entered (31 < 32)
      // and one at depth 31 is not. A folder without an identity is not entered, as a loop through
      // it would go unnoticed.
      if (!known || std::find(seen.begin(), seen.end(), id) != seen.end() ||
          it.depth() + 1 >= kMaxScanDepth) {
        it.disable_recursion_pending();
      } else {
        seen.push_back(id);
      }
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    const fs::path& path = entry.path();
    // Keeps dumped images from being registered as replacements when the dump folder lies below
    // the root.
    if (inside_folder(dump_components, components_of(path))) continue;
    const std::string extension = utf8(path.extension());
    if (!equals_ignore_case(extension, ".dds") && !equals_ignore_case(extension, ".png")) continue;
    if (is_mip_stem(utf8(path.stem()))) continue;
    Candidate c;
    c.path = path;
    c.components = components_of(path.lexically_relative(root));
    if (c.components.empty()) c.components = {utf8(path.filename())};
    out.push_back(std::move(c));
  }
}

}  // namespace

RegistrationHandle register_memory(const RegistryKey& key, const MemoryImage& image,
                                   int32_t priority) {
  if ((key.tag == 0 && key.address == 0) || image.size == 0 || image.width == 0 ||
      image.height == 0 || image.mip_count == 0) {
    return {};
  }
  Registration reg;
  reg.priority = priority;
  reg.kind = kKindMemory;
  reg.memory = image;
  reg.label = image.label;
  return add(std::move(reg), key);
}

RegistrationHandle register_virtual_file(const std::string& virtual_path, VirtualReadFn read,
                                         void* user, int32_t priority) {
  if (read == nullptr) return {};
  const size_t slash = virtual_path.rfind('/');
  const std::string name =
      slash == std::string::npos ? virtual_path : virtual_path.substr(slash + 1);
  // The key comes from the last path component alone: "mods/a/x.dds" is parsed as "x.dds". A name
  // that does not parse registers nothing.
  const std::optional<ReplacementKey> key = parse_replacement_name(name);
  if (!key) return {};
  Registration reg;
  reg.priority = priority;
  reg.kind = kKindVirtual;
  reg.label = fmt::format("TextureReplacement {}", name);
  reg.virtual_path = virtual_path;
  reg.read = read;
  reg.user = user;
  reg.read_state = std::make_shared<VirtualReadState>();
  return add(std::move(reg), RegistryKey::for_key(*key));
}

RegistrationHandle register_file(const ReplacementKey& key, const std::filesystem::path& path,
                                 int32_t priority) {
  Registration reg;
  reg.priority = priority;
  reg.kind = kKindFile;
  reg.label = fmt::format("TextureReplacement {}", utf8(path.filename()));
  reg.file_path = path;
  return add(std::move(reg), RegistryKey::for_key(key));
}

std::vector<RegistrationHandle> scan_directory(const std::filesystem::path& root,
                                               int32_t priority) {
  if (root.empty() || !vesper::create_directories(root)) return {};
  std::vector<std::string> dump_components;
  if (dumps_enabled()) {
    const std::filesystem::path dumps = dump_folder();
    if (!vesper::create_directories(dumps)) return {};
    dump_components = components_of(dumps);
  }
  std::vector<Candidate> candidates;
  collect(root, dump_components, candidates);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     return components_less(a.components, b.components);
                   });
  std::vector<RegistrationHandle> handles;
  std::unordered_set<ReplacementKey, ReplacementKeyHasher> seen;
  for (const Candidate& c : candidates) {
    const std::optional<ReplacementKey> key = parse_replacement_name(utf8(c.path.filename()));
    // Skipping later files is what makes the first one win: a duplicate would get a higher
    // sequence at the same priority, and winner would pick it. If a/ and b/ each hold a file of
    // one key, the one under a/ is kept.
    if (!key || !seen.insert(*key).second) continue;
    handles.push_back(register_file(*key, c.path, priority));
  }
  kLog.info("Loaded {} texture replacement registrations from {}", handles.size(), utf8(root));
  return handles;
}

void load_directory(const std::filesystem::path& root, std::vector<RegistrationHandle>& handles,
                    int32_t priority) {
  // The old set goes first, so its files never compete with the new ones; if the scan then fails,
  // handles ends up empty.
  unregister_all(handles);
  handles = scan_directory(root, priority);
}

void unregister(const RegistrationHandle& handle) { unregister_all({handle}); }

void unregister_all(const std::vector<RegistrationHandle>& handles) {
  Registry& r = registry();
  std::vector<std::shared_ptr<VirtualReadState>> states;
  {
    std::lock_guard lock(r.mutex);
    bool removed = false;
    // The batch shares one lock, so lookups see it gone as a whole. |= still calls remove_one
    // after an earlier success, where || would stop.
    for (const RegistrationHandle& h : handles) removed |= remove_one(r, h, states);
    if (removed) gfx::request_texture_object_reset();
  }
  wait_idle(states);
}

void unregister_key(const RegistryKey& key) {
  Registry& r = registry();
  std::vector<std::shared_ptr<VirtualReadState>> states;
  {
    std::lock_guard lock(r.mutex);
    const auto it = r.map.find(key);
    if (it == r.map.end()) return;
    for (const Registration& reg : it->second) {
      close_registration(reg, states);
      r.failed.erase(reg.id);
    }
    if (key.tag == 1) {
      // The whole list leaves at once: 5 hash registrations minus a list of 2 leaves 3. The clamp
      // keeps the unsigned count from wrapping.
      r.hash_keys -= std::min<uint32_t>(r.hash_keys, static_cast<uint32_t>(it->second.size()));
    }
    drop_resolved(r, key);
    r.map.erase(it);
    gfx::request_texture_object_reset();
  }
  wait_idle(states);
}

void clear_registry() {
  Registry& r = registry();
  std::vector<std::shared_ptr<VirtualReadState>> states;
  {
    std::lock_guard lock(r.mutex);
    for (const auto& [key, list] : r.map) {
      for (const Registration& reg : list) close_registration(reg, states);
    }
    // next_id and next_sequence are left alone, so a handle from before the clear does not match a
    // later registration.
    r.map.clear();
    r.resolved.clear();
    r.failed.clear();
    r.reported.clear();
    r.lru.clear();
    r.invalidations.clear();
    r.resident_bytes = 0;
    r.hash_keys = 0;
    gfx::request_texture_object_reset();
  }
  wait_idle(states);
}

void shutdown() {
  // The order matters: clearing cancels queued loads and waits for running reads, stopping the
  // workers ends further completions, and only then is the upload list emptied. That list belongs
  // to the game thread, so this call does too.
  clear_registry();
  shutdown_workers();
  discard_pending_uploads();
}

}  // namespace vesper::texture
