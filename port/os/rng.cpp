// File: os/rng.cpp
//
// The three-stream random-number generator behind the game's `rand` and
// `srand`, its draw counters, the call-site audit and the perturbation read
// from QSTL_RNG_PERTURB.

#include "qstl/os/rng.h"

#include <dlfcn.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "os/rng_testing.h"

namespace qstl::rng {
namespace {

// "PRES" and "OTHR" read as big-endian 32-bit numbers.
constexpr std::uint32_t kPresSalt = 0x50524553u;
constexpr std::uint32_t kOtherSalt = 0x4F544852u;

// One table holds 32 distinct call sites; calls from further sites only raise its overflow count.
constexpr int kAuditSlots = 32;
// These two values index kAuditNames, so the names must keep this order.
constexpr int kAuditDrawUnflagged = 0;
constexpr int kAuditOtherInSession = 1;
constexpr const char* kAuditNames[2] = {"draw-unflagged", "other-in-session"};

struct AuditSlot {
  std::uint64_t site = 0;
  std::uint64_t count = 0;
};

// Slots fill from the front and are not freed singly, so the first slot with count 0 ends the used
// part; record_site and write_report both rely on that.
struct AuditTable {
  AuditSlot slots[kAuditSlots];
  std::uint64_t overflow = 0;
};

// A busy-waiting lock for the OTHER stream: taken by exchange, released by a
// release store. Held only for a multiply-add and a few counters.
class SpinLock {
 public:
  void lock() {
    // The acquire pairs with the release in unlock, so a new holder sees the stream and counters
    // as the last one left them. The lock is not recursive: a holder that locked again would spin
    // forever.
    while (flag_.exchange(true, std::memory_order_acquire)) {
    }
  }
  void unlock() { flag_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> flag_{false};
};

class SpinGuard {
 public:
  explicit SpinGuard(SpinLock& lock) : lock_(lock) { lock_.lock(); }
  ~SpinGuard() { lock_.unlock(); }
  SpinGuard(const SpinGuard&) = delete;
  SpinGuard& operator=(const SpinGuard&) = delete;

 private:
  SpinLock& lock_;
};

// Audit switch: -1 not read yet, else 0 or 1.
constexpr int kAuditUnread = -1;

struct RngState {
  // Advanced without a lock: SIM by the simulation thread (or by other
  // threads during a hand-off, while it waits), PRES by the simulation thread.
  std::uint32_t sim = 1;
  std::uint32_t pres = 1;

  SpinLock other_lock;
  std::uint32_t other = 1;                // guarded by other_lock
  std::uint64_t count_other = 0;          // guarded by other_lock
  std::uint64_t count_other_session = 0;  // guarded by other_lock
  AuditTable audit_other;                 // guarded by other_lock

  // srand sets active and the first session sets counting; after that only testing::reset clears
  // them. The other two flags are switched both ways.
  std::atomic<bool> active{false};
  std::atomic<bool> handoff{false};
  std::atomic<bool> counting{false};
  std::atomic<bool> in_session{false};

  // Simulation thread only.
  std::int32_t pres_scopes = 0;
  std::int32_t draw_scopes = 0;
  std::uint64_t count_sim = 0;
  std::uint64_t count_pres = 0;
  std::uint64_t count_draw_unflagged = 0;
  AuditTable audit_draw;

  std::atomic<std::uint64_t> count_handoff{0};

  // srand XORs these into the start states of pres and other; 0 changes nothing. The sim seed is
  // never perturbed.
  std::uint32_t pres_perturbation = 0;
  std::uint32_t other_perturbation = 0;
  bool perturbation_initialised = false;

  std::atomic<int> audit{kAuditUnread};
};

RngState& state() {
  // Never destroyed: draws may come from threads that outlive static
  // destruction.
  static RngState* s = new RngState();
  return *s;
}

thread_local bool t_simulation_thread = false;

// One step of a linear congruential generator modulo 2^32, returning bits 16 to 30 of the new
// state. State 1 becomes 1103527590 and yields 16838; results lie in 0 to 32767.
std::uint32_t advance(std::uint32_t& stream) {
  stream = stream * 1103515245u + 12345u;
  return (stream >> 16) & 0x7FFFu;
}

bool audit_on() {
  RngState& s = state();
  int value = s.audit.load(std::memory_order_relaxed);
  if (value == kAuditUnread) {
    const char* text = std::getenv("QSTL_RNG_AUDIT");
    const bool on = text != nullptr && text[0] != '\0' && std::strcmp(text, "0") != 0;
    int expected = kAuditUnread;
    // Stored only if the switch is still unread, so a value set meanwhile by another thread
    // stands, and the reload returns whichever won.
    s.audit.compare_exchange_strong(expected, on ? 1 : 0, std::memory_order_relaxed);
    value = s.audit.load(std::memory_order_relaxed);
  }
  return value == 1;
}

// A known site is met before the first free slot, so no site takes two slots. The caller must hold
// whatever guards the table.
void record_site(AuditTable& table, std::uint64_t site) {
  for (AuditSlot& slot : table.slots) {
    if (slot.count != 0 && slot.site == site) {
      ++slot.count;
      return;
    }
    if (slot.count == 0) {
      slot.site = site;
      slot.count = 1;
      return;
    }
  }
  ++table.overflow;
}

void write_report(const AuditTable& table, const char* name) {
  if (table.slots[0].count == 0) return;
  std::fprintf(stderr,
               "qstl: net: rng audit %s (address relative to its module; addr2line -e <module> "
               "<address>):\n",
               name);
  for (const AuditSlot& slot : table.slots) {
    if (slot.count == 0) break;
    // The return address points after the call; one less lands inside it.
    // Made relative to the module that holds it, so addr2line finds it in a
    // position-independent executable or library.
    std::uint64_t address = slot.site - 1;
    const char* module = "?";
    Dl_info info{};
    // When no module is found, the absolute address is printed with module "?".
    if (dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fbase != nullptr) {
      address -= reinterpret_cast<std::uint64_t>(info.dli_fbase);
      if (info.dli_fname != nullptr && info.dli_fname[0] != '\0') module = info.dli_fname;
    }
    std::fprintf(stderr, "qstl: net:   0x%llx count=%llu module=%s\n",
                 static_cast<unsigned long long>(address),
                 static_cast<unsigned long long>(slot.count), module);
  }
  if (table.overflow != 0) {
    std::fprintf(stderr, "qstl: net:   (%llu more calls from other addresses)\n",
                 static_cast<unsigned long long>(table.overflow));
  }
}

// Parses "pres=<u32>,other=<u32>" (either order, either key optional, a
// later item wins, one trailing comma allowed). False on anything else.
bool parse_perturbation(const std::string& text, std::uint32_t& pres, std::uint32_t& other) {
  // Clearing both first makes a missing key yield 0. After a failure they may hold values parsed
  // before the bad item, so the caller must not use them.
  pres = 0;
  other = 0;
  const char* p = text.c_str();
  while (*p != '\0') {
    std::uint32_t* target = nullptr;
    if (std::strncmp(p, "pres=", 5) == 0) {
      target = &pres;
      p += 5;
    } else if (std::strncmp(p, "other=", 6) == 0) {
      target = &other;
      p += 6;
    } else {
      return false;
    }
    // strtoull alone would accept blanks and a sign, turning "-1" into a huge number; requiring a
    // digit rejects both.
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes decimal, hexadecimal and octal: "pres=0x10" gives 16 and "pres=010" gives 8.
    const unsigned long long value = std::strtoull(p, &end, 0);
    if (errno == ERANGE || value > 0xFFFFFFFFull || end == p) return false;
    *target = static_cast<std::uint32_t>(value);
    p = end;
    if (*p == ',') {
      ++p;
    } else if (*p != '\0') {
      return false;
    }
  }
  return true;
}

void apply_perturbation(const char* text) {
  RngState& s = state();
  // Marked before the text is examined, so a missing or bad value also counts as read and srand
  // does not ask again.
  s.perturbation_initialised = true;
  if (text == nullptr || text[0] == '\0') return;
  std::uint32_t pres = 0;
  std::uint32_t other = 0;
  if (parse_perturbation(text, pres, other)) {
    s.pres_perturbation = pres;
    s.other_perturbation = other;
    std::fprintf(stderr, "qstl: net: rng perturb pres=%u other=%u\n", pres, other);
  } else {
    s.pres_perturbation = 0;
    s.other_perturbation = 0;
    std::fprintf(stderr,
                 "qstl: net: bad QSTL_RNG_PERTURB '%s' (want pres=<u32>,other=<u32>); ignored\n",
                 text);
  }
}

// Chooses the stream for one draw. Until srand has run, every caller shares sim and nothing is
// counted. Afterwards the simulation thread uses pres inside a scope and sim outside; other
// threads use sim during a hand-off and other the rest of the time.
int draw(std::uint64_t site) {
  RngState& s = state();
  if (!s.active.load(std::memory_order_relaxed)) {
    return static_cast<int>(advance(s.sim));
  }
  const bool counting = s.counting.load(std::memory_order_relaxed);
  if (t_simulation_thread) {
    if (s.pres_scopes > 0) {
      if (counting) ++s.count_pres;
      return static_cast<int>(advance(s.pres));
    }
    if (s.draw_scopes > 0) {
      if (counting) {
        // In a draw scope but no pres scope, the draw still takes pres, so sim does not move, but
        // it is counted and audited separately.
        ++s.count_draw_unflagged;
        if (audit_on()) record_site(s.audit_draw, site);
      }
      return static_cast<int>(advance(s.pres));
    }
    if (counting) ++s.count_sim;
    return static_cast<int>(advance(s.sim));
  }
  if (s.handoff.load(std::memory_order_acquire)) {
    if (counting) s.count_handoff.fetch_add(1, std::memory_order_relaxed);
    return static_cast<int>(advance(s.sim));
  }
  // Several threads may get here at once; the guard lives until after the return value is
  // computed, so the stream step is covered too.
  SpinGuard guard(s.other_lock);
  if (counting) {
    ++s.count_other;
    if (s.in_session.load(std::memory_order_relaxed)) {
      ++s.count_other_session;
      if (audit_on()) record_site(s.audit_other, site);
    }
  }
  return static_cast<int>(advance(s.other));
}

}  // namespace

// Kept out of line so the return address is the game's call site.
__attribute__((noinline)) int rand() {
  return draw(reinterpret_cast<std::uint64_t>(__builtin_return_address(0)));
}

// Restarts all three streams from one seed and marks the caller as the simulation thread. An
// earlier set_perturbation keeps the environment from being read.
void srand(std::uint32_t seed) {
  RngState& s = state();
  if (!s.perturbation_initialised) apply_perturbation(std::getenv("QSTL_RNG_PERTURB"));
  t_simulation_thread = true;
  s.sim = seed;
  // mix32 is one-to-one and the two salts differ, so without a perturbation pres and other start
  // from different states for every seed.
  s.pres = mix32(seed ^ kPresSalt) ^ s.pres_perturbation;
  {
    SpinGuard guard(s.other_lock);
    s.other = mix32(seed ^ kOtherSalt) ^ s.other_perturbation;
  }
  s.active.store(true, std::memory_order_release);
}

// Each xor-shift and each multiplication by an odd constant can be undone modulo 2^32, so distinct
// inputs give distinct outputs; 0 maps to 0.
std::uint32_t mix32(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// Ignored on a thread that has not called srand, so a scope opened before the first srand does not
// count.
void pres_scope_enter() {
  if (t_simulation_thread) ++state().pres_scopes;
}

// Returns the depth still open: after two enters the first leave returns 1 and draws stay on pres.
// An unmatched leave keeps the depth at 0.
std::int32_t pres_scope_leave() {
  RngState& s = state();
  if (t_simulation_thread && s.pres_scopes > 0) --s.pres_scopes;
  return s.pres_scopes;
}

void draw_scope_enter() {
  if (t_simulation_thread) ++state().draw_scopes;
}

std::int32_t draw_scope_leave() {
  RngState& s = state();
  if (t_simulation_thread && s.draw_scopes > 0) --s.draw_scopes;
  return s.draw_scopes;
}

// The release pairs with the acquire in draw, so a thread that sees the hand-off also sees sim as
// the caller left it. As sim has no lock, the simulation thread must wait while the hand-off is
// on.
void set_handoff(bool on) { state().handoff.store(on, std::memory_order_release); }

void set_session(bool on) {
  RngState& s = state();
  if (on) {
    s.counting.store(true, std::memory_order_relaxed);
    s.in_session.store(true, std::memory_order_relaxed);
    // Called only to settle the audit switch from the environment when the session starts.
    audit_on();
    return;
  }
  // An end without a start, or a second end, prints no report. Ending a session leaves counting
  // on, so the totals keep growing between sessions.
  if (!s.in_session.load(std::memory_order_relaxed)) return;
  s.in_session.store(false, std::memory_order_relaxed);
  if (audit_on()) {
    write_report(s.audit_draw, kAuditNames[kAuditDrawUnflagged]);
    {
      // Draws from the other stream wait until the report is written, so the table cannot change
      // midway.
      SpinGuard guard(s.other_lock);
      write_report(s.audit_other, kAuditNames[kAuditOtherInSession]);
    }
    std::fflush(stderr);
  }
}

void get_counters(Counters* out) {
  if (out == nullptr) return;
  RngState& s = state();
  out->sim = s.count_sim;
  out->handoff = s.count_handoff.load(std::memory_order_relaxed);
  out->pres = s.count_pres;
  out->draw_unflagged = s.count_draw_unflagged;
  // Both counters are copied under one lock, so they agree with each other.
  SpinGuard guard(s.other_lock);
  out->other = s.count_other;
  out->other_in_session = s.count_other_session;
}

std::uint32_t get_sim_state() { return state().sim; }

// Stream 0 is sim, 1 is pres and 2 is other; any other number yields 0, which can also be a real
// state.
std::uint32_t get_state(int stream) {
  RngState& s = state();
  switch (stream) {
    case 0:
      return s.sim;
    case 1:
      return s.pres;
    case 2: {
      SpinGuard guard(s.other_lock);
      return s.other;
    }
    default:
      return 0;
  }
}

// Putting back a value from get_sim_state replays the same sim results from that point; counters
// and the other streams do not change.
void set_sim_state(std::uint32_t value) { state().sim = value; }

// Takes effect at the next srand; streams already running are not touched.
void set_perturbation(std::uint32_t pres, std::uint32_t other) {
  RngState& s = state();
  s.pres_perturbation = pres;
  s.other_perturbation = other;
  s.perturbation_initialised = true;
}

namespace testing {

void reset() {
  RngState& s = state();
  s.sim = 1;
  s.pres = 1;
  {
    SpinGuard guard(s.other_lock);
    s.other = 1;
    s.count_other = 0;
    s.count_other_session = 0;
    s.audit_other = AuditTable{};
  }
  s.active = false;
  s.handoff = false;
  s.counting = false;
  s.in_session = false;
  s.pres_scopes = 0;
  s.draw_scopes = 0;
  s.count_sim = 0;
  s.count_pres = 0;
  s.count_draw_unflagged = 0;
  s.audit_draw = AuditTable{};
  s.count_handoff = 0;
  s.pres_perturbation = 0;
  s.other_perturbation = 0;
  s.perturbation_initialised = false;
  s.audit = kAuditUnread;
  t_simulation_thread = false;
}

// Copied because a string_view need not end in a null character, which the parser relies on.
void apply_perturbation_text(std::string_view text) { apply_perturbation(std::string(text).c_str()); }

void set_audit(bool on) { state().audit = on ? 1 : 0; }

}  // namespace testing
}  // namespace qstl::rng
