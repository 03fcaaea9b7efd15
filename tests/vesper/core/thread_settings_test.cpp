// Thread names as Linux keeps them, the choice of the cache domain, and the
// processor model from /proc/cpuinfo.
#include "vesper/thread_settings.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

namespace vesper {
namespace {

// Linux allows 16 bytes for a thread name including its terminator, which leaves 15 for text.
TEST(ThreadSettings, NamesAreCutTo15BytesWithoutSplittingCharacters) {
  EXPECT_EQ(os_thread_name("Main thread"), "Main thread");
  EXPECT_EQ(os_thread_name("Vesper FIFO processor"), "Vesper FIFO pro");
  EXPECT_EQ(os_thread_name("Vesper render worker"), "Vesper render w");
  // "é" is two bytes at offsets 14 and 15: the cut falls before it.
  EXPECT_EQ(os_thread_name("abcdefghijklmn\xC3\xA9xyz"), "abcdefghijklmn");
}

TEST(ThreadSettings, AppliedNameIsVisibleToTheSystem) {
  std::string seen;
  // A separate thread keeps the test runner's own name unchanged. The join comes before seen is
  // read, so the two threads do not touch it at the same time.
  std::thread([&] {
    apply_thread_settings({"Vesper render worker", 1, 0});
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    seen = name;
  }).join();
  EXPECT_EQ(seen, "Vesper render w");
}

// affinity without a value means no restriction, which differs from a list that shares no
// processor with the cache.
struct DomainCase {
  const char* why;
  std::vector<CacheInfo> caches;
  int cpu;
  std::optional<std::vector<int>> affinity;
  std::vector<int> expected;
};

class CacheDomain : public ::testing::TestWithParam<DomainCase> {};

TEST_P(CacheDomain, Chooses) {
  const DomainCase& c = GetParam();
  EXPECT_EQ(choose_cache_domain(c.caches, c.cpu, c.affinity), c.expected) << c.why;
}

// Two packages of four processors, each with private L1/L2 and a shared L3.
std::vector<CacheInfo> two_packages(int cpu) {
  const bool second = cpu >= 4;
  std::vector<int> package = second ? std::vector<int>{4, 5, 6, 7} : std::vector<int>{0, 1, 2, 3};
  // Each entry gives the level, whether the cache counts for the choice (false for instruction
  // caches), and its processors.
  return {{1, true, {cpu}}, {1, false, {cpu}}, {2, true, {cpu}}, {3, true, package}};
}

// The highest level that holds the processor wins, then the affinity cuts it down: for processor 1
// the L3 gives {0,1,2,3}, and with {1,2,6} allowed {1,2} is left. In the third row the level 3
// cache is skipped as an instruction cache, so level 1 with {0} is chosen. The last row shares
// nothing with {5}, and the result is empty rather than the whole package.
INSTANTIATE_TEST_SUITE_P(
    Cases, CacheDomain,
    ::testing::Values(
        DomainCase{"the package of the processor the thread runs on", two_packages(5), 5,
                   std::nullopt, {4, 5, 6, 7}},
        DomainCase{"the process affinity narrows the domain", two_packages(1), 1,
                   std::vector<int>{1, 2, 6}, {1, 2}},
        DomainCase{"instruction caches do not count", {{3, false, {0, 1}}, {1, true, {0}}}, 0,
                   std::nullopt, {0}},
        DomainCase{"an equal level does not replace the first choice",
                   {{2, true, {0, 1}}, {2, true, {0, 1, 2, 3}}}, 0, std::nullopt, {0, 1}},
        DomainCase{"caches of other processors are skipped", {{3, true, {4, 5}}}, 0,
                   std::nullopt, {}},
        DomainCase{"nothing left after the affinity", two_packages(0), 0, std::vector<int>{5},
                   {}}));

TEST(SystemInfo, LastModelNameWins) {
  // The second name ends in two spaces, which must be trimmed. Text without a model line gives an
  // empty string.
  EXPECT_EQ(cpu_model_from_cpuinfo("processor\t: 0\nmodel name\t: First CPU\n\n"
                                    "processor\t: 1\nmodel name\t: Second CPU  \n"),
            "Second CPU");
  EXPECT_EQ(cpu_model_from_cpuinfo("processor\t: 0\n"), "");
}

}  // namespace
}  // namespace vesper
