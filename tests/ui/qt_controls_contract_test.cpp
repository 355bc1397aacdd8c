// The listing controls' contract, run against the Qt window's controls.

#include "support/front_end_fakes.h"
#include "support/listing_controls_contract.h"
#include "ui/qt/main_window.h"

namespace appdu::testing {
namespace {

struct QtControlsMaker {
  RecordingMessageBox messageBox;
  RecordingWebView webView;
  qt::MainWindow window{&messageBox, &webView};
  ListingControls& Controls() { return window.Controls(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, ListingControlsContract, QtControlsMaker);

}  // namespace
}  // namespace appdu::testing
