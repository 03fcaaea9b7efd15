// The in-process test bots.
#include "qstl/session/bots.h"

#include <chrono>
#include <cstdlib>

namespace qstl::session {

// Runs test players inside the process, each a guest on its own endpoint over the in-memory hub.
// The constructor builds them, join() registers them with the host and connects them, and tick()
// then has to be called repeatedly to move messages and send input. A bot plays between its
// started and ended events, and it holds its input back while a barrier waits for an answer. The
// tick and barrier numbers come from the shared atomics.
Bots::Bot::~Bot() {
  // The endpoint (with its guest) goes before the transport it uses.
  endpoint.reset();
  transport.reset();
}

Bots::Bots(MemHub& hub, int count, const net::Impair& impair, const InputLog* log_input, const Digest& build,
           const Digest& content, const std::string& mods, Shared& shared,
           std::function<void(const std::string&)> log, std::function<std::int64_t()> now)
    : input_log_(log_input), shared_(shared), now_(std::move(now)) {
  if (const char* text = std::getenv("QSTL_NET_TEST_BOT_LOAD_MS"); text != nullptr && *text != '\0') {
    // Milliseconds to nanoseconds, the unit of now(): 250 becomes 250,000,000.
    load_delay_ = std::strtoll(text, nullptr, 10) * 1'000'000;
  }
  // Limits the count to 0 through kMaxTestBots. Numbers start at 1 and serve as member number,
  // seat and seed offset.
  const int bots = count < 0 ? 0 : count > static_cast<int>(kMaxTestBots) ? static_cast<int>(kMaxTestBots) : count;
  for (int n = 1; n <= bots; ++n) {
    auto bot = std::make_unique<Bot>();
    bot->number = static_cast<std::uint32_t>(n);
    net::Impair own = impair;
    own.seed += static_cast<std::uint32_t>(n);
    bot->transport = hub.make_transport("bot" + std::to_string(n), own);
    Endpoint::Hooks hooks;
    const std::string prefix = "bot" + std::to_string(n) + ": ";
    // Captures copies, because the hook outlives the constructor's parameters and the loop's
    // prefix.
    hooks.log = [log, prefix](const std::string& line) {
      if (log) log(prefix + line);
    };
    if (now_) hooks.now = now_;
    bot->endpoint = std::make_unique<Endpoint>(bot->transport.get(), std::move(hooks), nullptr);
    GuestConfig config;
    config.member = bot->number;
    config.secret = kTestBotSecretBase + bot->number;
    config.name = "Bot " + std::to_string(n);
    config.spectate = 0;
    config.build = build;
    config.content = content;
    config.mods = mods;
    config.wanted_seat = n;
    config.auto_ready = 1;
    config.phase_sync = 0;
    config.fixed_input_delay = 0;
    config.test_bot = 1;
    auto guest = std::make_unique<Guest>(*bot->endpoint, std::move(config));
    // The plain pointer is taken before ownership moves to the endpoint, so it must not be used
    // after the endpoint is gone.
    bot->guest = guest.get();
    bot->endpoint->set_guest(std::move(guest));
    bots_.push_back(std::move(bot));
  }
}

Bots::~Bots() = default;

std::int64_t Bots::now() const {
  if (now_) return now_();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Bots::join(Host& host, std::int64_t now) {
  for (const auto& bot : bots_) {
    // The number and secret must match those in the bot's GuestConfig from the constructor.
    host.member_joined(bot->number, "Bot " + std::to_string(bot->number), false, kTestBotSecretBase + bot->number,
                       now);
    bot->endpoint->connect("mem:host", static_cast<std::int32_t>(bot->number));
  }
}

void Bots::tick() {
  // Read once so that all bots work from the same values during this call.
  const std::uint32_t input_tick = shared_.input_tick.load(std::memory_order_acquire);
  const std::uint32_t barrier_tick = shared_.barrier_tick.load(std::memory_order_acquire);
  const std::uint32_t barrier_seq = shared_.barrier_seq.load(std::memory_order_acquire);
  const std::int64_t t = now();
  for (const auto& bot : bots_) {
    bot->endpoint->service(0);
    GameEvent event;
    while (bot->endpoint->shared().events.pop(event)) {
      if (event.kind == EventKind::ended) bot->ended = true;
      if (event.kind == EventKind::started) bot->started = true;
    }
    // Events are handled first, so a bot that has just started can already send in this pass. One
    // that has not started, or has ended, still gets its endpoint serviced.
    if (!bot->started || bot->ended) continue;
    CommandRing& commands = bot->endpoint->shared().commands;
    // A newer barrier restarts the wait. If several passed since the last call, just the latest is
    // answered.
    if (barrier_seq > bot->seen_seq) {
      bot->seen_seq = barrier_seq;
      bot->seen_time = t;
    }
    // Imitates loading time: the answer waits until load_delay_ has passed since the barrier was
    // first seen.
    if (bot->seen_seq > bot->answered_seq && t - bot->seen_time >= load_delay_) {
      bot->answered_seq = bot->seen_seq;
      if (commands.has_room()) {
        SessionCommand command;
        command.kind = CommandKind::barrier;
        command.a = barrier_tick;
        command.b = bot->answered_seq;
        commands.push(command);
      }
    }
    // Catches up one tick at a time without gaps: with last_input 5 and input_tick 8 it sends 6, 7
    // and 8. last_input moves on after a successful push, so a full ring loses nothing.
    while (bot->last_input < input_tick && bot->answered_seq >= bot->seen_seq) {
      const std::uint32_t next = bot->last_input + 1;
      SessionCommand command;
      command.kind = CommandKind::input;
      command.a = next;
      command.pad = input_log_ != nullptr ? input_log_->pad(static_cast<int>(bot->number), next) : PadRecord{};
      if (!commands.push(command)) break;  // full: this tick goes next time
      bot->last_input = next;
    }
    bot->endpoint->flush_commands();
  }
}

}  // namespace qstl::session
