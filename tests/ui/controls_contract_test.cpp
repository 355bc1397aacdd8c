// The listing controls' contract, run against the console report's controls
// and the tests' fake.

#include "support/front_end_fakes.h"
#include "support/listing_controls_contract.h"
#include "ui/report/console_controls.h"

namespace appdu::testing {
namespace {

struct ConsoleControlsMaker {
  ConsoleControls controls{false};
  ListingControls& Controls() { return controls; }
};

struct FakeControlsMaker {
  FakeControls controls;
  ListingControls& Controls() { return controls; }
};

using Makers = ::testing::Types<ConsoleControlsMaker, FakeControlsMaker>;
INSTANTIATE_TYPED_TEST_SUITE_P(ConsoleAndFake, ListingControlsContract, Makers);

}  // namespace
}  // namespace appdu::testing
