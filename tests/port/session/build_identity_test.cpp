// The build identity: the digest over the generated options text, computed
// once however many threads ask.
#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <latch>
#include <string>
#include <thread>

#include "qstl/session/build_identity.h"
#include "qstl_build_options.h"

namespace {

namespace s = qstl::session;

TEST(BuildIdentity, IsTheDigestOfTheTagAndTheGeneratedOptionsText) {
  const std::string text = s::kBuildOptionsText;
  EXPECT_EQ(s::build_options_text(), text);
  // The layout of the text: compiler, game-code options, definitions, flags.
  EXPECT_TRUE(text.rfind("GNU ", 0) == 0 || text.rfind("Clang ", 0) == 0) << text;
  for (const char* part : {"|options=", "-fsigned-char", "-fwrapv", "-ffp-contract=off", "-ftrivial-auto-var-init=zero",
                           "-Isrc", "|defines=QSTL_PLATFORM="}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(text.substr(text.size() - 26), "|musl_math=ON|zero_init=ON");
  EXPECT_EQ(text.find("/work/"), std::string::npos);  // no absolute paths: equal across checkouts

  std::string input = "qstl-build-v1";
  input.append(32, '\0');
  const auto n = static_cast<std::uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) input += static_cast<char>(n >> (8 * i) & 0xFF);
  input += text;
  std::array<std::uint8_t, 32> expected{};
  SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), expected.data());

  // The first call from two threads at once computes the digest once.
  std::array<std::uint8_t, 32> a{};
  std::array<std::uint8_t, 32> b{};
  const std::uint32_t before = s::build_identity_computations();
  std::latch go(2);
  std::thread first([&] {
    go.arrive_and_wait();
    s::build_identity(a);
  });
  std::thread second([&] {
    go.arrive_and_wait();
    s::build_identity(b);
  });
  first.join();
  second.join();
  EXPECT_LE(before, 1u);
  EXPECT_EQ(s::build_identity_computations(), 1u);
  EXPECT_EQ(a, expected);
  EXPECT_EQ(b, expected);
  std::array<std::uint8_t, 32> again{};
  s::build_identity(again);
  EXPECT_EQ(again, expected);
  EXPECT_EQ(s::build_identity_computations(), 1u);
}

}  // namespace
