// The listing controls' contract, run against the Win32 window's controls.

#include "support/front_end_fakes.h"
#include "support/listing_controls_contract.h"
#include "ui/win32/main_window.h"

namespace appdu::testing {
namespace {

struct Win32ControlsMaker {
  RecordingMessageBox messageBox;
  RecordingWebView webView;
  win32::MainWindow window{{&messageBox, &webView}};
  Win32ControlsMaker() { EXPECT_TRUE(window.Create()); }
  ListingControls& Controls() { return window.Controls(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Win32, ListingControlsContract, Win32ControlsMaker);

}  // namespace
}  // namespace appdu::testing
