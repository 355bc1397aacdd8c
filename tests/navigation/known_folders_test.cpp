/*
 * Tests how the known-folder table is read and how each row becomes a path: KnownFolderName maps
 * an index to a row name, and ResolveKnownFolder tries that name as an environment variable, then
 * rules of its own. Those rules are the command interpreter's folder, the password entry, the XDG
 * base and user folders, and the running program's folder. Every test constructs a
 * ScopedEnvironment before it calls ScopedEnvironment::Replace, so each case sees only the
 * variables it lists. The parameterized suite builds a temporary home holding
 * .config/user-dirs.dirs, plus a second folder with another store. It writes their paths in for
 * {home} and {other} in both the environment and the expected path.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "encoding/native_name.h"
#include "navigation/navigation.h"
#include "navigation/scoped_environment.h"
#include "support/temp_tree.h"

namespace appdu {
namespace {

using testing::ScopedEnvironment;
using testing::TempDir;

// The stream is a temporary, so the file is closed when the statement ends, before any lookup
// reads it. Binary mode writes the "\n" endings byte for byte.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// "软件安装目录" in code page 936.
const Text kProgramFolderRow = "\xC8\xED\xBC\xFE\xB0\xB2\xD7\xB0\xC4\xBF\xC2\xBC";

// The table's names other than the last are ASCII.
Text WithCase(Text text, bool upper) {
  // The cast to unsigned char keeps bytes from 0x80 up, such as the last row's code-page-936
  // bytes, out of the negative range that std::toupper and std::tolower do not accept.
  for (char& c : text) {
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                : std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// The table is tested through the rules that read it, not against a copy of
// it: its rows are distinct names, even ignoring case, since each is looked
// up as a variable that way; the rows that the rules single out are where
// they expect them; an index out of range reads row 1.
TEST(KnownFolderNameTest, HoldsDistinctRowsWhereTheRulesExpectThem) {
  // The set holds names in lower case, so two rows that differ only in case collide and fail the
  // insert below.
  std::set<Text> names;
  for (int index = 1; index <= kKnownFolderCount; ++index) {
    const Text name = KnownFolderName(index);
    EXPECT_FALSE(name.empty()) << "row " << index;
    EXPECT_TRUE(names.insert(WithCase(name, false)).second) << "row " << index << " repeats " << name;
  }
  EXPECT_EQ(KnownFolderName(37), "System32");  // the command interpreter's folder
  EXPECT_EQ(KnownFolderName(kUserProfileRow), "USERPROFILE");
  EXPECT_EQ(KnownFolderName(kKnownFolderCount), kProgramFolderRow);
  // Each of these indexes must read the same row as index 1: zero, a negative index, one past the
  // last row and one far past it.
  for (int outOfRange : {0, -5, kKnownFolderCount + 1, 1000}) {
    EXPECT_EQ(KnownFolderName(outOfRange), KnownFolderName(1)) << outOfRange;
  }
}

// Every row of the table but the program folder comes from the variable of
// its name, in any letter case, before any other rule.
TEST(ResolveKnownFolderRowsTest, EveryRowButTheLastIsFoundThroughItsVariableInAnyCase) {
  ScopedEnvironment saved;
  // The loop stops before the last row, which resolves to the program folder whatever variables
  // are set.
  for (int index = 1; index < kKnownFolderCount; ++index) {
    const Text value = "/row/" + std::to_string(index);
    for (bool upper : {true, false}) {
      const Text name = WithCase(KnownFolderName(index), upper);
      // HOME and SHELL are set as well, so the row's variable has to win over the store and, for
      // row 37, over SHELL.
      ScopedEnvironment::Replace({"HOME=/home/user", "SHELL=/bin/sh", name + "=" + value});
      EXPECT_EQ(ResolveKnownFolder(index), value) << "row " << index << ", " << name;
    }
  }
}

// Each case runs with exactly the listed variables set ("{home}" stands for a
// temporary home folder holding .config/user-dirs.dirs) and nothing else.
struct ResolveCase {
  // The label of the case, which the generator at the end of the suite also turns into the test's
  // name.
  const char* what;
  int index;
  // Entries of the form "NAME=value", which may hold {home} or {other}.
  std::vector<std::string> environment;
  Text expected;
};

class ResolveKnownFolderTest : public ::testing::TestWithParam<ResolveCase> {
 protected:
  void SetUp() override {
    home_.MakeFolder(".config");
    // Each line feeds one case below: a commented-out key, a key given twice where the later line
    // wins, an absolute value, and spaces around "=" with a UTF-8 name. The rest are escaped
    // quotes, "$HOME/" alone, which yields the home itself, and a relative value.
    WriteFile(home_ / ".config/user-dirs.dirs",
              "# written by xdg-user-dirs-update\n"
              "#XDG_VIDEOS_DIR=\"$HOME/Commented\"\n"
              "XDG_DESKTOP_DIR=\"$HOME/Old desktop\"\n"
              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
              "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n"
              "  XDG_MUSIC_DIR = \"$HOME/\xE9\x9F\xB3\xE4\xB9\x90\"\n"
              "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n"
              "XDG_TEMPLATES_DIR=\"$HOME/\"\n"
              "XDG_PUBLICSHARE_DIR=\"relative/not/used\"\n");
    // This store is read only when XDG_CONFIG_HOME points at {other}/cfg.
    other_.MakeFolder("cfg");
    WriteFile(other_ / "cfg/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/elsewhere/Desktop\"\n");
  }

  // Every occurrence is replaced, {home} before {other}. After each replacement, the search starts
  // again from the front of the text.
  std::string Substitute(std::string text) const {
    for (auto [placeholder, value] : {std::pair<std::string, std::string>{"{home}", home_.path()},
                                      std::pair<std::string, std::string>{"{other}", other_.path()}}) {
      for (std::size_t at; (at = text.find(placeholder)) != std::string::npos;)
        text.replace(at, placeholder.size(), value);
    }
    return text;
  }

  TempDir home_;
  TempDir other_;
};

TEST_P(ResolveKnownFolderTest, FollowsTheRulesInOrder) {
  const ResolveCase& c = GetParam();
  ScopedEnvironment saved;
  std::vector<std::string> environment;
  // Placeholders become real paths before the environment is set, because the lookup reads the
  // variables as they are.
  for (const std::string& entry : c.environment) environment.push_back(Substitute(entry));
  ScopedEnvironment::Replace(environment);
  EXPECT_EQ(ResolveKnownFolder(c.index), Substitute(c.expected));
}

// The cases are grouped by the rule that decides them. In "empty variable counts as missing",
// TEMP= is skipped and row 35 falls through to "/tmp". For row 37 the interpreter path is cut at
// its last separator: "/opt/tools/cmd.exe" gives "/opt/tools", while "/sh" and "bash" give "".
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveKnownFolderTest,
    ::testing::Values(
        // The environment, looked up ignoring case.
        ResolveCase{"variable of another case", 41, {"commonPROGRAMfiles=/opt/common"}, "/opt/common"},
        ResolveCase{
            "variable wins over the store", 38, {"HOME={home}", "UserProfile=/profiles/u"}, "/profiles/u"},
        ResolveCase{"first matching variable wins", 35, {"TEMP=/first", "temp=/second"}, "/first"},
        ResolveCase{"empty variable counts as missing", 35, {"HOME={home}", "TEMP="}, "/tmp"},
        ResolveCase{"name with a space", 24, {"Common AppData=/srv/common"}, "/srv/common"},
        ResolveCase{"value converted to code page 936",
                    36,
                    {"WINDIR=/w/\xE8\xB7\xAF\xE5\xBE\x84"},
                    "/w/\xC2\xB7\xBE\xB6"},
        // The command interpreter's folder for row 37.
        ResolveCase{
            "interpreter from ComSpec", 37, {"ComSpec=/opt/tools/cmd.exe", "SHELL=/bin/bash"}, "/opt/tools"},
        ResolveCase{"interpreter from SHELL", 37, {"SHELL=/usr/bin/zsh"}, "/usr/bin"},
        ResolveCase{"empty ComSpec falls to SHELL", 37, {"COMSPEC=", "SHELL=/bin/sh"}, "/bin"},
        ResolveCase{"no interpreter", 37, {"HOME={home}"}, ""},
        ResolveCase{"interpreter at the root", 37, {"SHELL=/sh"}, ""},
        ResolveCase{"interpreter without a folder", 37, {"SHELL=bash"}, ""},
        ResolveCase{"variable named like row 37 wins", 37, {"System32=/sys32", "SHELL=/bin/sh"}, "/sys32"},
        // The per-user store: the home folder and the XDG base folders.
        ResolveCase{"profile from HOME", 38, {"HOME={home}"}, "{home}"},
        ResolveCase{"config folder", 1, {"HOME={home}"}, "{home}/.config"},
        ResolveCase{"config folder from XDG", 1, {"HOME={home}", "XDG_CONFIG_HOME=/cfg"}, "/cfg"},
        ResolveCase{"cache folder", 2, {"HOME={home}"}, "{home}/.cache"},
        ResolveCase{
            "cache folder from XDG", 2, {"HOME={home}", "XDG_CACHE_HOME=/var/cache/u"}, "/var/cache/u"},
        ResolveCase{"data folder", 9, {"HOME={home}"}, "{home}/.local/share"},
        ResolveCase{"relative XDG value ignored",
                    9,
                    {"HOME={home}", "XDG_DATA_HOME=rel/share"},
                    "{home}/.local/share"},
        ResolveCase{"fonts", 7, {"HOME={home}"}, "{home}/.local/share/fonts"},
        ResolveCase{"temp", 35, {"HOME={home}"}, "/tmp"},
        // The per-user store: the XDG user folders.
        ResolveCase{"desktop, the later line wins", 5, {"HOME={home}"}, "{home}/Desktop"},
        ResolveCase{"documents, absolute", 15, {"HOME={home}"}, "/srv/docs"},
        ResolveCase{"music, a CJK name", 11, {"HOME={home}"}, "{home}/\xD2\xF4\xC0\xD6"},
        ResolveCase{"pictures, escaped quotes", 12, {"HOME={home}"}, "{home}/My \"Pics\""},
        ResolveCase{"videos, only commented out", 13, {"HOME={home}"}, ""},
        ResolveCase{"templates, the home itself", 22, {"HOME={home}"}, "{home}"},
        ResolveCase{"user folders below XDG_CONFIG_HOME",
                    5,
                    {"HOME={home}", "XDG_CONFIG_HOME={other}/cfg"},
                    "/elsewhere/Desktop"},
        // Names the store does not hold, and the per-machine rows.
        ResolveCase{"cookies", 4, {"HOME={home}"}, ""},
        ResolveCase{"per-machine row", 24, {"HOME={home}"}, ""},
        ResolveCase{"per-machine row without a space", 41, {"HOME={home}"}, ""},
        // Out-of-range indexes are row 1.
        ResolveCase{"index 0", 0, {"HOME={home}"}, "{home}/.config"},
        ResolveCase{"index -5", -5, {"appdata=/ad"}, "/ad"},
        ResolveCase{"index 44", 44, {"HOME={home}", "XDG_CONFIG_HOME=/cfg"}, "/cfg"}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) {
      // Non-alphanumeric characters become underscores, so "index -5" is named "index__5". The
      // names must stay distinct, since each names a test.
      std::string name;
      for (char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(ResolveKnownFolderRowsTest, ProfileFallsBackToThePasswordEntryWithoutHome) {
  ScopedEnvironment saved;
  // With HOME unset or empty, the profile row comes from the user's password entry, converted from
  // native bytes to a text.
  passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  const std::string expected = entry->pw_dir;
  for (const std::vector<std::string>& environment :
       {std::vector<std::string>{}, std::vector<std::string>{"HOME="}}) {
    ScopedEnvironment::Replace(environment);
    EXPECT_EQ(ResolveKnownFolder(kUserProfileRow), TextFromNative(platform::NativePath(expected)));
  }
}

TEST(ResolveKnownFolderRowsTest, LastRowIsTheProgramFolderWhateverTheEnvironment) {
  ScopedEnvironment saved;
  // The program folder is the folder of this test binary, read through /proc/self/exe.
  const std::string programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  // The variable named after the last row in UTF-8 and the HOME value are decoys that must both be
  // ignored.
  ScopedEnvironment::Replace(
      {"\xE8\xBD\xAF\xE4\xBB\xB6\xE5\xAE\x89\xE8\xA3\x85\xE7\x9B\xAE\xE5\xBD\x95=/not/this",
       "HOME=/not/this/either"});
  // This check proves the decoy really is in the environment, so a lookup that read it would make
  // the next check fail.
  ASSERT_NE(std::getenv("\xE8\xBD\xAF\xE4\xBB\xB6\xE5\xAE\x89\xE8\xA3\x85\xE7\x9B\xAE\xE5\xBD\x95"), nullptr);
  EXPECT_EQ(ResolveKnownFolder(kKnownFolderCount), TextFromNative(platform::NativePath(programFolder)));
  EXPECT_FALSE(ResolveKnownFolder(kKnownFolderCount).empty());
}

TEST(HomeFolderTest, IsTheProfileWithASeparator) {
  ScopedEnvironment saved;
  ScopedEnvironment::Replace({"HOME=/home/user"});
  // The profile row comes back with one separator added.
  EXPECT_EQ(HomeFolder(), "/home/user/");
  ScopedEnvironment::Replace({"HOME=/home/user", "USERPROFILE=/profiles/other"});
  // USERPROFILE is found as a variable, so it wins over HOME, just as the row rules put it.
  EXPECT_EQ(HomeFolder(), "/profiles/other/");
}

}  // namespace
}  // namespace appdu
