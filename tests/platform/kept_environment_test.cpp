// A binary of its own: keeping the environment changes what every later
// lookup in the process sees.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/environment.h"
#include "platform/private_folder.h"
#include "platform/process.h"
#include "support/temp_tree.h"

namespace appdu::platform {
namespace {

TEST(KeptEnvironment, LookupsSeeTheEnvironmentAsItWasKept) {
  testing::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  setenv("AppDu_Kept", "before", 1);
  KeepStartEnvironment();

  std::optional<PrivateFolder> privateFolder = PrivateFolder::Make();
  ASSERT_TRUE(privateFolder);
  SetEnvironmentVariable("HOME", privateFolder->path());
  SetEnvironmentVariable("AppDu_Kept", NativePath("after"));

  EXPECT_EQ(EnvironmentVariable("appdu_kept").value_or(NativePath()).bytes(), "before");
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerUser, "userprofile").bytes(), home.path());
  EXPECT_EQ(ShellFolderValue(ShellFolderScope::PerUser, "cache").bytes(), home.path() + "/.cache");
  EXPECT_STREQ(std::getenv("HOME"), privateFolder->path().c_str());
}

}  // namespace
}  // namespace appdu::platform
