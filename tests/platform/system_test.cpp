// Files, path mapping, code page 932, clock and message boxes of the system layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/system/atomic_file.h"
#include "platform/system/clock.h"
#include "platform/system/codepage.h"
#include "platform/system/file.h"
#include "platform/system/message_box.h"
#include "tests/support/odd_files.h"
#include "tests/support/temp_dir.h"

using testing_support::TempDir;

// A file written as "Data/Sub/File.TXT" is read back through a path with backslashes and other
// case. MapPath keeps the on-disk case of the folders it finds ("Data/Sub") and keeps a last
// component that does not exist ("missing.bin") as it was given.
TEST(PathMapping, FindsComponentsWithoutRegardToCaseAndTakesBackslashes) {
  TempDir dir;
  dir.Write("Data/Sub/File.TXT", "hello");
  std::string got;
  ASSERT_EQ(plat::ReadWholeFile((dir.path() + "\\data\\SUB\\file.txt").c_str(), 64, &got), plat::HostRead::kOk);
  EXPECT_EQ(got, "hello");
  EXPECT_EQ(plat::MapPath((dir.path() + "/DATA/sub/missing.bin").c_str()), dir.path() + "/Data/Sub/missing.bin");
}

TEST(PathMapping, RelativePathsStartAtTheCurrentFolder) {
  TempDir dir;
  dir.Write("Morvane.ini", "x");
  // The current folder is process-wide; EXPECT_ checks do not return early, so the
  // SetCurrentFolder(nullptr) at the end is reached even when one fails.
  plat::SetCurrentFolder(dir.path().c_str());
  EXPECT_TRUE(plat::FileExists("morvane.INI"));
  // A relative path with a backslash is joined to the current folder and comes out with '/'
  // separators.
  EXPECT_EQ(plat::MapPath("a\\b"), dir.path() + "/a/b");
  plat::SetCurrentFolder(nullptr);
}

TEST(Files, WriteReadSeekMoveCopyDelete) {
  TempDir dir;
  std::string a = dir.File("a.bin"), c = dir.File("c.bin");
  {
    // The braces end f's life before the move and deletes below touch the same file.
    plat::File f;
    ASSERT_TRUE(f.Open(a.c_str(), plat::OpenMode::kCreateAlways, true));
    EXPECT_EQ(f.Write("0123456789", 10), 10);
    EXPECT_TRUE(f.Flush());
    EXPECT_EQ(f.Size(), 10);
    // Seeking -3 from the end of the 10-byte file lands at offset 7, so asking for 8 bytes yields
    // only 3. The zeroed buf gives "789" its terminator.
    EXPECT_TRUE(f.Seek(-3, plat::SeekOrigin::kEnd));
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 3);
    EXPECT_STREQ(buf, "789");
    // A position before the start of the file is refused.
    EXPECT_FALSE(f.Seek(-1, plat::SeekOrigin::kBegin));
  }
  plat::File missing;
  EXPECT_FALSE(missing.Open(dir.File("none").c_str(), plat::OpenMode::kOpenExisting, false));
  EXPECT_TRUE(plat::MoveFile(a.c_str(), c.c_str()));
  EXPECT_FALSE(plat::FileExists(a.c_str()));
  EXPECT_EQ(plat::FileSize(c.c_str()), 10);
  EXPECT_TRUE(plat::DeleteFile(c.c_str()));
  // The second delete fails because the first already removed the file.
  EXPECT_FALSE(plat::DeleteFile(c.c_str()));
  EXPECT_EQ(plat::CreateFolder(dir.File("f").c_str()), plat::CreateFolderResult::kCreated);
  // "F" names the "f" just made, because components are matched without regard to case.
  EXPECT_EQ(plat::CreateFolder(dir.File("F").c_str()), plat::CreateFolderResult::kAlreadyExists);
  // The parent "x" does not exist, and no intermediate folder is made.
  EXPECT_EQ(plat::CreateFolder(dir.File("x/y").c_str()), plat::CreateFolderResult::kFailed);
}

TEST(Files, FaultHookFailsTheChosenOperation) {
  TempDir dir;
  std::string a = dir.File("a.bin");
  // The hook fails an operation by returning true; here only writes fail, so the open still
  // succeeds. The hook is global, so the test clears it before it ends.
  plat::SetFileFaultHook([](plat::FileOp op, const char*, void*) { return op == plat::FileOp::kWrite; }, nullptr);
  plat::File f;
  ASSERT_TRUE(f.Open(a.c_str(), plat::OpenMode::kCreateAlways, true));
  EXPECT_EQ(f.Write("x", 1), -1);
  plat::SetFileFaultHook(nullptr, nullptr);
  EXPECT_EQ(f.Write("x", 1), 1);
}

// An error that comes after some data fails the whole read, instead of passing the
// bytes before it off as the whole file.
TEST(Files, AReadThatFailsPartWayIsAFailure) {
  TempDir dir;
  const std::string a = dir.Write("a.bin", std::string(10000, 'a'));
  static int reads;
  // A captureless lambda can become a plain function pointer, so the counter is static rather than
  // captured. The first read passes and every later one fails, so the 10000-byte read gets -1 only
  // if it asks for more than one read.
  plat::SetFileFaultHook([](plat::FileOp op, const char*, void*) { return op == plat::FileOp::kRead && ++reads > 1; },
                         nullptr);
  // The counter is reset before each operation so that each one gets its first read through.
  reads = 0;
  plat::File f;
  ASSERT_TRUE(f.Open(a.c_str(), plat::OpenMode::kOpenExisting, false));
  std::string buffer(10000, 0);
  EXPECT_EQ(f.Read(buffer.data(), 10000), -1);
  reads = 0;
  std::string bytes;
  EXPECT_EQ(plat::ReadWholeFile(a.c_str(), 1 << 20, &bytes), plat::HostRead::kFailed);
  EXPECT_TRUE(bytes.empty());
  plat::SetFileFaultHook(nullptr, nullptr);
  // Once the hook is gone the same open file seeks and reads in full, so a failed read leaves it
  // usable.
  ASSERT_TRUE(f.Seek(0, plat::SeekOrigin::kBegin));
  EXPECT_EQ(f.Read(buffer.data(), 10000), 10000);
}

// A FIFO opened for reading would wait for a writer forever; only regular files are data.
TEST(Files, OnlyRegularFilesOpenForReading) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_TRUE(testing_support::MakeOddFile(testing_support::OddFile::kFifo, fifo));
  std::filesystem::create_directories(dir.File("folder"));
  // A folder and a character device are refused by Open just as a FIFO is.
  for (const std::string& path : {fifo, dir.File("folder"), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    plat::File f;
    EXPECT_FALSE(f.Open(path.c_str(), plat::OpenMode::kOpenExisting, false));
  }
  // A regular file still reads whole: the open that cannot block leaves normal reads behind it.
  const std::string data(200000, 'd');
  dir.Write("file", data);
  std::string bytes;
  ASSERT_EQ(plat::ReadWholeFile(dir.File("file").c_str(), data.size(), &bytes), plat::HostRead::kOk);
  EXPECT_TRUE(bytes == data);
}

// A whole-file read takes only a regular file within its limit, decides before reading a byte of a
// huge one, and notes the file it passed over with the reason; a missing file is no fault.
TEST(Files, WholeFileReadsAreBoundedAndNameWhatTheyPassOver) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_TRUE(testing_support::MakeOddFile(testing_support::OddFile::kFifo, fifo));
  std::filesystem::create_directories(dir.File("folder"));
  const std::string sparse = dir.Write("sparse", "");
  // Resizing gives a sparse file of 3 << 30 = 3221225472 bytes, far above the 4096 limit. The
  // result must come from the size alone, not from reading the file.
  std::filesystem::resize_file(sparse, 3ull << 30);
  const std::string device = dir.File("zero");
  // The link is followed, so the target's type (a device) decides the result.
  std::filesystem::create_symlink("/dev/zero", device);
  const struct {
    std::string path;
    plat::HostRead result;
    const char* reason;
  } cases[] = {
      {fifo, plat::HostRead::kNotRegular, "not a regular file"},
      {device, plat::HostRead::kNotRegular, "not a regular file"},
      {dir.File("folder"), plat::HostRead::kFolder, "folder"},
      {sparse, plat::HostRead::kTooLarge, "larger than 4096 bytes"},
      {dir.File("missing"), plat::HostRead::kMissing, nullptr},
  };
  // Any note left by an earlier test is taken here, so it is not counted as the first case's.
  plat::TakeReadFault(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // "stale" shows that every result clears the output, a missing file included.
    std::string bytes = "stale";
    EXPECT_EQ(plat::ReadWholeFile(c.path.c_str(), 4096, &bytes), c.result);
    EXPECT_TRUE(bytes.empty());
    plat::ReadFault fault;
    // A note is waiting exactly when a reason is expected; a missing file leaves none.
    ASSERT_EQ(plat::TakeReadFault(&fault), c.reason != nullptr);
    if (c.reason == nullptr) continue;
    EXPECT_EQ(fault.path, c.path);
    EXPECT_NE(fault.reason.find(c.reason), std::string::npos) << fault.reason;
  }
}

TEST(HostFiles, ReadsOnlyRegularFilesWithinTheLimit) {
  TempDir dir;
  dir.Write("ten", "0123456789");
  std::filesystem::create_directories(dir.File("folder"));
  ASSERT_TRUE(testing_support::MakeOddFile(testing_support::OddFile::kFifo, dir.File("fifo")));
  struct Case {
    std::string path;
    uint64_t limit;
    plat::HostRead result;
  };
  // With the 10-byte file, a limit of 10 reads and 9 refuses, so the limit counts as inclusive.
  const Case cases[] = {
      {dir.File("ten"), 10, plat::HostRead::kOk},          {dir.File("ten"), 9, plat::HostRead::kTooLarge},
      {dir.File("none"), 10, plat::HostRead::kMissing},    {dir.File("folder"), 10, plat::HostRead::kFolder},
      {dir.File("fifo"), 10, plat::HostRead::kNotRegular}, {"/dev/zero", 10, plat::HostRead::kNotRegular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string out;
    EXPECT_EQ(plat::ReadHostFile(c.path, c.limit, &out), c.result);
    EXPECT_EQ(out, c.result == plat::HostRead::kOk ? "0123456789" : "");
  }
}

// The written file replaces the old one only when it is whole; every failing step leaves the old
// file and no temporary.
TEST(HostFiles, WriterReplacesTheTargetOnlyWhenComplete) {
  // Each pass fails one step of the writer, in a fresh folder holding "old".
  for (plat::FileOp fault : {plat::FileOp::kOpen, plat::FileOp::kWrite, plat::FileOp::kFlush, plat::FileOp::kMove}) {
    SCOPED_TRACE(static_cast<int>(fault));
    TempDir dir;
    const std::string target = dir.Write("out.bin", "old");
    // The chosen step reaches the hook through its user pointer. fault lives until the hook is
    // cleared later in the same pass.
    plat::SetFileFaultHook(
        [](plat::FileOp op, const char*, void* chosen) { return op == *static_cast<plat::FileOp*>(chosen); }, &fault);
    {
      plat::AtomicFileWriter w;
      // && stops at the first failing step, so the steps after it are never called. The writer is
      // destroyed at the brace while the hook still fails the chosen step.
      const bool ok = w.Begin(target.c_str()) && w.Write("new", 3) && w.Commit();
      EXPECT_FALSE(ok);
    }
    plat::SetFileFaultHook(nullptr, nullptr);
    std::string bytes;
    ASSERT_EQ(plat::ReadWholeFile(target.c_str(), 64, &bytes), plat::HostRead::kOk);
    EXPECT_EQ(bytes, "old");
    // One entry means out.bin alone: no temporary file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
  TempDir dir;
  const std::string target = dir.Write("out.bin", "old");
  {
    // A writer dropped after Begin and Write but before Commit leaves no temporary file, and the
    // target unchanged.
    plat::AtomicFileWriter dropped;
    ASSERT_TRUE(dropped.Begin(target.c_str()));
    ASSERT_TRUE(dropped.Write("half", 4));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  plat::AtomicFileWriter w;
  ASSERT_TRUE(w.Begin(target.c_str()) && w.Write("new", 3) && w.Commit());
  std::string bytes;
  ASSERT_EQ(plat::ReadWholeFile(target.c_str(), 64, &bytes), plat::HostRead::kOk);
  EXPECT_EQ(bytes, "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(CodePage932, LeadBytesAndConversions) {
  struct Case {
    unsigned char byte;
    bool lead;
  } cases[] = {{0x41, false}, {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
               {0xB1, false}, {0xDF, false}, {0xE0, true}, {0xFC, true}, {0xFD, false}};
  for (const Case& c : cases) EXPECT_EQ(plat::IsDBCSLeadByte(c.byte), c.lead) << int(c.byte);

  std::string utf8;
  // Each two-byte pair becomes a three-byte UTF-8 character: 6 bytes in, 9 out. The reverse
  // conversion gives back the same bytes.
  ASSERT_TRUE(plat::Cp932ToUtf8("\x83\x65\x83\x58\x83\x67", &utf8));  // katakana "tesuto"
  EXPECT_EQ(utf8, "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
  std::string back;
  ASSERT_TRUE(plat::Utf8ToCp932(utf8, &back));
  EXPECT_EQ(back, "\x83\x65\x83\x58\x83\x67");
  // A lead byte with no byte after it fails the strict conversion.
  EXPECT_FALSE(plat::Cp932ToUtf8("\x83", &utf8));  // a lead byte alone
  // The lenient form passes a cut-off lead byte through as it is.
  EXPECT_EQ(plat::Cp932ToUtf8Lenient("ab\x83"), "ab\x83");
}

TEST(Clock, OverrideAndAdvance) {
  // Starting 16 ticks below 2^32, an advance of 0x20 gives 0x100000010. Truncated to 32 bits, that
  // is 0x10.
  plat::SetClockOverride(true, 0xFFFFFFF0u);
  EXPECT_EQ(plat::GetTickCount(), 0xFFFFFFF0u);
  plat::AdvanceClock(0x20);
  EXPECT_EQ(plat::GetTickCount(), 0x10u);  // wraps
  plat::SetClockOverride(false);
  plat::LocalTime t{2026, 12, 24, 4, 10, 0, 0, 0};
  plat::SetLocalTimeOverride(&t);
  EXPECT_EQ(plat::GetLocalTime().day, 24);
  plat::SetLocalTimeOverride(nullptr);
  // With the override cleared, the real local time is used; it is checked only for a plausible
  // year.
  EXPECT_GE(plat::GetLocalTime().year, 2024);
}

TEST(MessageBoxes, HeadlessBoxesAreRecordedAndAnsweredByTheResponder) {
  // Records from earlier tests are cleared so that the two counted here are the only ones.
  plat::ClearRecordedMessageBoxes();
  plat::SetMessageBoxResponder([](const plat::MessageBoxRecord&) { return int(plat::kAnswerCancel); });
  EXPECT_EQ(plat::ShowMessageBox("q", "c", plat::MessageBoxType::kOkCancel), plat::kAnswerCancel);
  // Although the responder answers cancel, this OK-only box returns kAnswerOk, and that answer is
  // what gets recorded.
  EXPECT_EQ(plat::ShowMessageBox("e", "c", plat::MessageBoxType::kOk), plat::kAnswerOk);
  auto boxes = plat::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "q");
  EXPECT_EQ(boxes[1].answer, plat::kAnswerOk);
  // The responder is global, so it is cleared for the tests that follow.
  plat::SetMessageBoxResponder(nullptr);
}
