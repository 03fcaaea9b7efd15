// File: vesper/card/card_init.cpp
//
// The memory-card module state and its set-up: back-end kind, slot paths,
// CARDInit with its default locations and first-run card.
#include <system_error>

#include "card/card_module.h"
#include "core/runtime_state.h"
#include "vesper/card/card.h"
#include "vesper/card/card_paths.h"
#include "vesper/card/card_raw_file.h"
#include "vesper/card/card_vti_folder.h"
#include "vesper/dvd/dvd.h"
#include "vesper/log.h"

namespace vesper::card {

namespace {

constexpr Module kInitLog{"vesper::card"};

std::unique_ptr<ICard> make_backend(int32_t kind) {
  if (kind == kFileTypeImage) return std::make_unique<CardRawFile>();
  return std::make_unique<CardVtiFolder>();
}

}  // namespace

// This tests for the folder kind where make_backend tests for the image kind, so a kind equal to
// neither constant gets a CardVtiFolder but an image path.
int path_kind() { return card_module().kind == kFileTypeFolder ? kPathKindFolder : kPathKindImage; }

// The static is built on the first call, so the state is ready for whichever function touches it
// first.
CardModule& card_module() {
  static CardModule module;
  return module;
}

// Both back-ends are destroyed, slot 1 before slot 0, while the rest of the state still stands;
// the assignment then restores the defaults, so CARDInit can run again.
void reset_card_module() {
  CardModule& m = card_module();
  m.slots[1].reset();
  m.slots[0].reset();
  m = CardModule{};
}

// Call this before the paths are set and before CARDInit: both read the kind as they run, and
// back-ends already made are not replaced.
void set_file_type(int32_t kind) { card_module().kind = kind; }

bool get_mode_flag() { return card_module().mode_flag; }
// Returns the previous value so a caller can put it back later.
bool set_mode_flag(bool flag) {
  const bool previous = card_module().mode_flag;
  card_module().mode_flag = flag;
  return previous;
}

// The result refers to the module's own path, so it follows later changes; an out-of-range channel
// gets a shared empty path instead.
const std::filesystem::path& slot_path(int32_t channel) {
  static const std::filesystem::path kNone;
  if (channel < 0 || channel > 1) return kNone;
  return card_module().slot_paths[channel];
}

// Does nothing until CARDInit has made the slot's back-end. Null codes are passed on as empty
// strings.
void set_identity(int32_t channel, const char* game_code, const char* company) {
  if (channel < 0 || channel > 1) return;
  ICard* card = card_module().slots[channel].get();
  if (card == nullptr) return;
  card->set_game_code(game_code != nullptr ? game_code : "");
  card->set_company(company != nullptr ? company : "");
}

}  // namespace vesper::card

using vesper::card::card_module;

void CARDSetBasePath(const char* path, int32_t channel) {
  using namespace vesper::card;
  CardModule& m = card_module();
  if (m.initialized) kInitLog.fatal("CARDSetBasePath() called after CARDInit()!");
  std::string base = path != nullptr ? path : "";
  // A trailing separator marks the path as a folder and skips the disk check.
  if (!base.empty() && base.back() != '/' && base.back() != '\\') {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::symlink_status(base, ec);
    if (ec && st.type() != std::filesystem::file_type::not_found) {
      // Cannot tell what is there (access denied, a name too long): keep the
      // path as given rather than guessing at a file name to drop.
      kInitLog.warn("CARDSetBasePath: cannot inspect '{}': {}", base, ec.message());
    } else if (!std::filesystem::is_directory(st)) {
      // A file name (or something that is not a plain folder): keep its
      // folder, with the separator.
      const size_t cut = base.find_last_of("/\\");
      // For example, "saves/card.raw" becomes "saves/", and a bare "card.raw" becomes an empty
      // base. A path that does not exist is cut the same way, so a folder yet to be created needs
      // its trailing separator.
      base = cut == std::string::npos ? std::string() : base.substr(0, cut + 1);
      kInitLog.warn("Path supplied a filename, discarding. New Path: {}", base);
    }
  }
  const std::string game = vesper::dvd::loaded_game_code();
  for (int slot = 0; slot < 2; ++slot) {
    // A channel other than 0 or 1 sets both slots.
    if (channel == 0 || channel == 1) {
      if (slot != channel) continue;
    }
    m.slot_paths[slot] = default_path(base, game, path_kind(), slot);
  }
}

// Replaces whatever path the slot had, even when nothing is found; CARDInit later fills a path
// left empty with the default one.
void CARDDetectDolphin(int32_t channel) {
  using namespace vesper::card;
  CardModule& m = card_module();
  if (m.initialized) kInitLog.fatal("CARDDetectDolphin() called after CARDInit()!");
  const std::optional<std::string> region = region_of(vesper::dvd::loaded_game_code());
  const bool folder = m.kind == kFileTypeFolder;
  auto detect = [&](int slot) {
    // Without a disc there is no region to look for.
    m.slot_paths[slot] = region ? find_dolphin_card(slot, *region, folder) : std::filesystem::path();
  };
  if (channel == 0 || channel == 1) {
    detect(channel);
    if (m.slot_paths[channel].empty()) {
      kInitLog.error("Failed to detect Dolphin Card!");
    } else {
      kInitLog.info("Detected Dolphin Card at: {}", m.slot_paths[channel].string());
    }
    return;
  }
  detect(0);
  detect(1);
  // With both slots searched, one hit is enough for success, and the other path is then logged as
  // blank.
  if (m.slot_paths[0].empty() && m.slot_paths[1].empty()) {
    kInitLog.error("Failed to detect Dolphin Card!");
  } else {
    kInitLog.info("Detected Dolphin Card at: {} and {}", m.slot_paths[0].string(),
                  m.slot_paths[1].string());
  }
}

void CARDInit(const char* game_code, const char* company) {
  using namespace vesper::card;
  CardModule& m = card_module();
  if (m.initialized) return;
  // Set before any other work, so later calls return at once and the path setters above treat the
  // module as started, whether or not a card loads.
  m.initialized = true;
  kInitLog.info("CARD API Initialized BUILT <{} {}>", __DATE__, __TIME__);
  const std::string game = game_code != nullptr ? game_code : "";
  const std::string maker = company != nullptr ? company : "";
  for (int slot = 0; slot < 2; ++slot) {
    m.slots[slot] = make_backend(m.kind);
    if (m.slots[slot]) m.slots[slot]->init(game, maker);
  }
  std::filesystem::path base;
  const char* config_path = vesper::core::runtime().config.configPath;
  if (config_path != nullptr && *config_path != '\0') {
    base = config_path;
  } else {
    std::error_code ec;
    // The error_code overload does not throw; on failure the base is simply an empty path.
    base = std::filesystem::current_path(ec);
  }
  bool loaded_any = false;
  for (int slot = 0; slot < 2; ++slot) {
    std::filesystem::path& p = m.slot_paths[slot];
    // Paths chosen earlier through CARDSetBasePath or CARDDetectDolphin are kept; only empty ones
    // get a default.
    if (p.empty()) p = default_path(base, game, path_kind(), slot);
    ICard* card = m.slots[slot].get();
    if (card == nullptr) continue;
    std::error_code ec;
    const bool exists = std::filesystem::exists(std::filesystem::symlink_status(p, ec));
    // A missing file is an ordinary case and passes through; any other error leaves this slot
    // unloaded and moves on to the next.
    if (ec && ec != std::errc::no_such_file_or_directory) {
      kInitLog.warn("Failed to inspect VT Card path '{}': {}", p.string(), ec.message());
      continue;
    }
    if (exists && card->load(p)) {
      kInitLog.info("Loaded VT Card Image: {}", p.string());
      loaded_any = true;
      continue;
    }
    // Looks again so that a card that is present but did not load is reported, while an absent one
    // stays silent.
    if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) {
      kInitLog.warn("Failed to load VT Card Image: {}", p.string());
    }
  }
  ICard* a = m.slots[0].get();
  std::error_code ec;
  // A new card is made only if neither slot loaded and nothing exists at slot 0's path, so a file
  // that failed to load is not formatted over. A card loaded in slot 1 alone also prevents it.
  if (!loaded_any && a != nullptr && !m.slot_paths[0].empty() &&
      !std::filesystem::exists(std::filesystem::symlink_status(m.slot_paths[0], ec))) {
    // First run: a fresh 128 Mbit card for slot A; slot B is never made.
    a->load(m.slot_paths[0]);
    // The load before this ran on a path just found absent, so its result is not checked. 128 Mbit
    // is 16 MiB; after formatting, the card is unloaded and loaded again from the same path.
    a->format(0, 128, 0);
    a->unload();
    a->load(m.slot_paths[0]);
  }
}
