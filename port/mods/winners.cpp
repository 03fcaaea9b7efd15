// Override winners and the conflicts between the mods in use.
#include "qstl/mods/winners.h"

#include <algorithm>

namespace qstl::mods {

// Works out, for mods in list order, which mod supplies a key and which keys several mods claim;
// the later mod wins. A key may have the form "archive:rest", and a mod listing the bare archive
// name claims what lies inside it too. Both functions use archive_of_key to find that wider claim.
std::string archive_of_key(std::string_view key) {
  const size_t colon = key.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(key.substr(0, colon));
}

std::map<std::string, size_t> override_winners(const std::vector<ModKeys>& mods) {
  std::map<std::string, size_t> winners;
  for (size_t i = 0; i < mods.size(); ++i) {
    for (const std::string& key : mods[i].keys) winners[key] = i;
  }
  for (auto it = winners.begin(); it != winners.end();) {
    const std::string archive = archive_of_key(it->first);
    if (!archive.empty()) {
      const auto whole = winners.find(archive);
      // If mod 0 lists "a:x" and mod 1 lists "a", the entry "a:x" goes and "a" alone stands for
      // it. In the opposite order both entries stay.
      if (whole != winners.end() && whole->second > it->second) {
        it = winners.erase(it);
        continue;
      }
    }
    ++it;
  }
  return winners;
}

std::vector<Conflict> find_conflicts(const std::vector<ModKeys>& mods) {
  std::map<std::string, std::vector<size_t>> listed;
  for (size_t i = 0; i < mods.size(); ++i) {
    for (const std::string& key : mods[i].keys) listed[key].push_back(i);
  }
  std::vector<Conflict> conflicts;
  for (const auto& [key, indices] : listed) {
    std::vector<size_t> contenders = indices;
    std::string whole_archive_by;
    const std::string archive = archive_of_key(key);
    if (!archive.empty()) {
      const auto whole = listed.find(archive);
      if (whole != listed.end()) {
        const size_t by = whole->second.back();
        if (std::find(contenders.begin(), contenders.end(), by) == contenders.end()) {
          // Indices stay ascending, so back() is still the winner after the insertion.
          contenders.insert(std::upper_bound(contenders.begin(), contenders.end(), by), by);
          whole_archive_by = mods[by].id;
        }
      }
    }
    if (contenders.size() < 2) continue;
    Conflict conflict;
    conflict.key = key;
    conflict.winner = mods[contenders.back()].id;
    // Runs from the second-last contender down: 0, 2, 5 give winner 5 and losers 2, 0.
    for (size_t i = contenders.size() - 1; i-- > 0;) conflict.losers.push_back(mods[contenders[i]].id);
    conflict.whole_archive_by = std::move(whole_archive_by);
    conflicts.push_back(std::move(conflict));
  }
  return conflicts;
}

}  // namespace qstl::mods
