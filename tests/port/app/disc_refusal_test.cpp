// The lines the program prints for each probe status of a disc it will not
// boot.
#include "app/disc_refusal.h"

#include <gtest/gtest.h>

namespace qstl::app {
namespace {

using namespace qstl::disc;

// Compares whole strings, so a changed prefix, quote or trailing newline fails as surely as a
// changed reason.
TEST(DiscRefusal, EveryProbeStatusHasItsReason) {
  struct Case {
    // Filled by position: status, game code, title, then the reader's detail, which follows "not a
    // readable disc image" after a colon and is left out with its colon when empty.
    ProbeResult probe;
    // Empty means the disc may boot, as the ready row expects.
    std::string expected;
  };
  const Case cases[] = {
      {{kProbeReady, "ZTKE99", "Tufflet 2", ""}, ""},
      {{kProbeNoDisc, "", "", ""},
       "qstl: could not open disc image 'd.iso'\nqstl: no disc image given\n"},
      {{kProbeNotFound, "", "", ""}, "qstl: could not open disc image 'd.iso'\nqstl: no such file\n"},
      {{kProbeUnreadable, "", "", "image truncated at offset 0x40"},
       "qstl: could not open disc image 'd.iso'\n"
       "qstl: not a readable disc image: image truncated at offset 0x40\n"},
      {{kProbeUnreadable, "", "", ""},
       "qstl: could not open disc image 'd.iso'\nqstl: not a readable disc image\n"},
      {{kProbeOtherGame, "ABCD01", "", ""},
       "qstl: refusing disc image 'd.iso': not a Tufflet 2 disc (game code ABCD01)\n"},
      {{kProbeOtherGame, "", "", ""},
       "qstl: refusing disc image 'd.iso': not a Tufflet 2 disc (game code none)\n"},
      {{kProbeUnsupportedRelease, "ZTKJ99", "Tufflet 2", ""},
       "qstl: refusing disc image 'd.iso': another release of Tufflet 2 (game code ZTKJ99, "
       "\"Tufflet 2\"); this program runs ZTKE99\n"},
      // A status the probe may learn later still refuses the disc.
      {{99, "", "", ""}, "qstl: could not open disc image 'd.iso'\nqstl: not a readable disc image\n"},
  };
  for (const Case& c : cases) {
    // Statuses repeat between rows (unreadable and other game have two each), so the number
    // narrows a failure to a pair and the compared texts tell which.
    EXPECT_EQ(boot_refusal("d.iso", c.probe), c.expected) << "status " << c.probe.status;
  }
}

// An empty reason must add no second line, not even a bare "qstl: "; a given one gets its own
// prefix and newline.
TEST(DiscRefusal, OpenFailureKeepsItsFirstLineAlone) {
  EXPECT_EQ(open_failure("a b.iso", ""), "qstl: could not open disc image 'a b.iso'\n");
  EXPECT_EQ(open_failure("x.iso", "the disc has no data partition"),
            "qstl: could not open disc image 'x.iso'\nqstl: the disc has no data partition\n");
}

}  // namespace
}  // namespace qstl::app
