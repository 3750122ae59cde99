// The registry profile over the registry store.
#include "base/reg_profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/system/registry.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Fixture that points both registry roots into the test's temporary folder: XDG_CONFIG_HOME
// receives the current-user tree and MORVANE_SYSTEM_CONFIG the system tree. The paths checked at
// 90 and 130 depend on these two settings.
class RegProfileTest : public ::testing::Test {
 protected:
  // The last argument of setenv is 1, so any value already in the environment is replaced and
  // every test writes only below its own folder.
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", (dir_.path() + "/config").c_str(), 1);
    ::setenv("MORVANE_SYSTEM_CONFIG", (dir_.path() + "/system").c_str(), 1);
  }
  testing_support::TempDir dir_;
};

}  // namespace

TEST_F(RegProfileTest, TypedValuesRoundTrip) {
  CRegProfile p;
  // A backslash path makes both levels in one call, so Maker need not exist beforehand.
  ASSERT_TRUE(p.Create("Maker\\Game"));
  EXPECT_TRUE(p.SetString("Install folder", "/games/x"));
  // The empty text is refused, so nothing is stored for "Empty".
  EXPECT_FALSE(p.SetString("Empty", ""));
  EXPECT_TRUE(p.SetDWORD("Count", 0x12345678));
  const uint8_t blob[5] = {0, 1, 2, 0xFE, 0xFF};
  EXPECT_TRUE(p.SetBinary("Blob", blob, 5));
  // A binary value of length zero is refused in the same way.
  EXPECT_FALSE(p.SetBinary("Blob", blob, 0));
  p.Close();

  ASSERT_TRUE(p.Open("MAKER\\game"));  // keys are found without regard to case
  char text[16];
  ASSERT_TRUE(p.GetString("install FOLDER", text, sizeof text));
  EXPECT_STREQ(text, "/games/x");
  char small[8];
  // "/games/x" is 8 characters and needs 9 bytes with its terminating zero. An 8-byte buffer is
  // too small, so the call fails.
  EXPECT_FALSE(p.GetString("Install folder", small, sizeof small));  // never written past the buffer
  uint32_t n = 0;
  ASSERT_TRUE(p.GetDWORD("Count", &n));
  EXPECT_EQ(n, 0x12345678u);
  // Typed: a number is not text and text is not a number.
  EXPECT_FALSE(p.GetString("Count", text, sizeof text));
  EXPECT_FALSE(p.GetDWORD("Install folder", &n));

  uint32_t size = 0;
  // A null buffer asks only for the size, which comes back through the size pointer as 5.
  EXPECT_TRUE(p.GetBinary("Blob", nullptr, &size));
  EXPECT_EQ(size, 5u);
  uint8_t out[8] = {};
  size = 3;
  // The buffer is too small (3 < 5), so the call fails and rewrites size to the 5 bytes it needs.
  // The caller can retry with that size, as 60 to 62 do.
  EXPECT_FALSE(p.GetBinary("Blob", out, &size));
  EXPECT_EQ(size, 5u);
  size = sizeof out;
  ASSERT_TRUE(p.GetBinary("Blob", out, &size));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(out[3], 0xFE);
  size = sizeof out;
  // A value that is not there fails and sets size to 0.
  EXPECT_FALSE(p.GetBinary("Missing", out, &size));
  EXPECT_EQ(size, 0u);
  p.Close();
}

TEST_F(RegProfileTest, ReadOnlyStaysUntilCreateAndRootChangesOnlyWhileClosed) {
  CRegProfile p;
  ASSERT_TRUE(p.Create("Game"));
  p.Close();
  // OpenReadOnly sets a flag that outlives Close. Open at 78 still refuses writes, and only Create
  // at 81 clears the flag.
  ASSERT_TRUE(p.OpenReadOnly("Game"));
  EXPECT_FALSE(p.SetDWORD("x", 1));
  EXPECT_FALSE(p.SetRoot(plat::RegistryRoot::kUsers, ".DEFAULT\\Software"));  // open: nothing changes
  p.Close();
  ASSERT_TRUE(p.Open("Game"));
  EXPECT_FALSE(p.SetDWORD("x", 1));  // Open keeps the read-only flag
  p.Close();
  ASSERT_TRUE(p.Create("Game"));
  EXPECT_TRUE(p.SetDWORD("x", 1));
  p.Close();

  // With the profile closed, the root can move to the users root with ".DEFAULT\Software" as the
  // base below it.
  EXPECT_TRUE(p.SetRoot(plat::RegistryRoot::kUsers, ".DEFAULT\\Software"));
  EXPECT_FALSE(p.Open("Game"));  // another root: the key is not there
  ASSERT_TRUE(p.Create("Game"));
  EXPECT_TRUE(p.SetString("v", "system"));
  p.Close();
  // Keys become folders: the users root sits under the system tree as HKEY_USERS, and each
  // backslash in the base and key becomes a folder level.
  EXPECT_TRUE(
      std::filesystem::is_directory(dir_.path() + "/system/morvane/registry/HKEY_USERS/.DEFAULT/Software/Game"));
}

TEST_F(RegProfileTest, SubKeysEnumerateAndDeleteWithEverythingBelow) {
  CRegProfile p;
  ASSERT_TRUE(p.Create("Game"));
  ASSERT_TRUE(p.OpenSubKey("Slots"));
  EXPECT_FALSE(p.OpenSubKey("Nested"));  // only from the base key
  EXPECT_TRUE(p.SetDWORD("n", 2));
  ASSERT_TRUE(p.CloseSubKey());
  // No subkey is open any more, so a second CloseSubKey fails.
  EXPECT_FALSE(p.CloseSubKey());
  p.Close();
  // Deeper keys made directly.
  ASSERT_TRUE(p.Create("Game\\Slots\\A\\Deep"));
  p.Close();
  ASSERT_TRUE(p.Create("Game\\Slots\\B"));
  p.Close();
  ASSERT_TRUE(p.Create("Game\\Other"));
  p.Close();

  ASSERT_TRUE(p.Open("Game"));
  // Only direct children of Game count: Other and Slots. A, B and Deep lie deeper.
  EXPECT_EQ(p.GetSubKeyCount(), 2);
  char name[32];
  ASSERT_TRUE(p.EnumSubKey(0, name, sizeof name));
  EXPECT_STREQ(name, "Other");
  ASSERT_TRUE(p.EnumSubKey(1, name, sizeof name));
  EXPECT_STREQ(name, "Slots");
  EXPECT_FALSE(p.EnumSubKey(2, name, sizeof name));
  // The name matches without regard to case. The whole Slots tree goes with it, including A, Deep
  // and B, which 122 confirms.
  EXPECT_TRUE(p.DeleteSubKey("slots"));
  EXPECT_EQ(p.GetSubKeyCount(), 1);
  p.Close();
  EXPECT_FALSE(p.Open("Game\\Slots"));
}

TEST_F(RegProfileTest, ADamagedValuesFileLosesOnlyItsBadLines) {
  CRegProfile p;
  ASSERT_TRUE(p.Create("Game"));
  ASSERT_TRUE(p.SetString("Install folder", "/g"));
  p.Close();
  // The values of a key live in a file named .values inside the key's folder in the current-user
  // tree.
  const std::string file = dir_.path() + "/config/morvane/registry/HKEY_CURRENT_USER/Software/Game/.values";
  {
    std::ofstream out(file, std::ios::app);
    // Three damaged lines are appended after the good one. Reading must drop them and keep the
    // value written at 128.
    out << "garbage\n1 zz 00\n4 41 0102\n";
  }
  ASSERT_TRUE(p.Open("Game"));
  char text[8];
  ASSERT_TRUE(p.GetString("Install folder", text, sizeof text));
  EXPECT_STREQ(text, "/g");
  uint32_t n;
  EXPECT_FALSE(p.GetDWORD("A", &n));  // a number of two bytes is not a number
  p.Close();
}

// A values file that is no small regular file (a FIFO with no writer, a device that never ends, a
// huge file) is read as missing at once, without waiting or filling memory, and named for the
// message; writes leave it where it is.
TEST_F(RegProfileTest, AValuesFileThatIsNoSmallRegularFileIsPassedOverAndNamed) {
  // This is where the store keeps the values of Maker\Game. Each pass replaces this file with an
  // odd kind of file.
  const std::string values = dir_.path() + "/config/morvane/registry/HKEY_CURRENT_USER/Software/Maker/Game/.values";
  using testing_support::OddFile;
  testing_support::TableRows rows;
  for (const OddFile thing :
       {OddFile::kFifo, OddFile::kCharacterDevice, OddFile::kLinkToZero, OddFile::kFolder, OddFile::kHugeFile}) {
    SCOPED_TRACE(testing_support::OddFileName(thing));
    {
      // The inner profile is destroyed at the closing brace, before its values file is removed and
      // replaced.
      CRegProfile p;
      ASSERT_TRUE(p.Create("Maker\\Game"));
      ASSERT_TRUE(p.SetString("Install folder", "/games/x"));
    }
    ASSERT_TRUE(std::filesystem::remove(values)) << "the values file is where the store keeps it";
    // Called with null, this takes any fault left pending from earlier steps. That way the check
    // at 167 sees only the fault of this read.
    plat::TakeRegistryFileFault(nullptr);
    if (!rows.Made(testing_support::OddFileName(thing), testing_support::MakeOddFile(thing, values))) continue;
    CRegProfile p;
    ASSERT_TRUE(p.Open("Maker\\Game"));
    char text[64];
    // The odd file is treated as a missing values file, so the value written at 157 is not found.
    EXPECT_FALSE(p.GetString("Install folder", text, sizeof text));
    plat::RegistryFileFault fault;
    ASSERT_TRUE(plat::TakeRegistryFileFault(&fault));
    EXPECT_EQ(fault.path, values);
    EXPECT_FALSE(fault.reason.empty());
    // The write fails as well, and 171 shows it leaves a fault of its own.
    EXPECT_FALSE(p.SetString("Install folder", "/games/y"));
    EXPECT_TRUE(plat::TakeRegistryFileFault(&fault));
    // The odd file must still be in place after the failed write, not swapped for a small regular
    // file.
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(values)) &&
                 std::filesystem::file_size(values) < 1024)
        << "the thing in the way is not replaced";
    p.Close();
    std::filesystem::remove(values);
  }
  END_TABLE_ROWS(rows);
}
