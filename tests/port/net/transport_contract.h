// The contract every qstl::net::Transport keeps, as a suite parameterised
// over implementations. An implementation's test file instantiates it:
//
//   INSTANTIATE_TEST_SUITE_P(Mem, TransportContract,
//                            ::testing::Values(TransportMaker{"mem", make_mem_pair}));
//
// A maker gives two transports that can reach each other (b at
// `b_address`), an address where nobody listens, and whatever must outlive
// them (a hub, say) in `keep`.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qstl/net/transport.h"

namespace transport_test {

// The calling thread's voluntary context switches so far: one for every
// call that blocked, however loaded the host is.
inline long voluntary_switches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

struct TransportPair {
  std::shared_ptr<void> keep;  // destroyed after a and b
  std::unique_ptr<qstl::net::Transport> a;
  std::unique_ptr<qstl::net::Transport> b;
  std::string b_address;
  std::string nobody_address;

  ~TransportPair() {
    a.reset();
    b.reset();
  }
};

struct TransportMaker {
  const char* name;
  std::function<std::unique_ptr<TransportPair>()> make;
};

inline std::string maker_name(const ::testing::TestParamInfo<TransportMaker>& info) { return info.param.name; }

class TransportContract : public ::testing::TestWithParam<TransportMaker> {
 protected:
  void SetUp() override { pair_ = GetParam().make(); }

  // Connects a to b and polls both until both sides report the link.
  // Gives a's and b's identifiers of the link.
  std::pair<std::uint32_t, std::uint32_t> open_link();
  // Polls `t` until an event of `kind` arrives or about 5 s pass.
  bool wait_for(qstl::net::Transport& t, qstl::net::Event::Kind kind, qstl::net::Event* got = nullptr);

  std::unique_ptr<TransportPair> pair_;
};

}  // namespace transport_test
