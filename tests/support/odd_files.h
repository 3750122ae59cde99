// Things put where a regular file is expected (the readers must pass over them, the writer refuse
// them), rows of a table test that this machine cannot set up, and work run as an unprivileged user.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testing_support {

enum class OddFile {
  kFifo,             // with no writer: an open for reading waits for ever
  kCharacterDevice,  // the null device's numbers
  kLinkToZero,       // a link to /dev/zero, which never ends
  kLinkToFifo,       // a link to a FIFO made beside the path
  kSocket,
  kFolder,
  kHugeFile,  // 4 GiB, sparse
};

const char* OddFileName(OddFile kind);
// Makes one at `path`; false (errno set) when this machine or user does not allow it (making a
// device node takes privileges a container may not grant).
bool MakeOddFile(OddFile kind, const std::string& path);

// The rows of a table test that could not be set up here, by name. Each row's setup goes through
// Made; END_TABLE_ROWS ends the test.
class TableRows {
 public:
  // `made` as the row's setup returned it; `why` it was not (errno's text when null).
  bool Made(const std::string& row, bool made, const char* why = nullptr);
  int ran() const { return ran_; }
  const std::string& skipped() const { return skipped_; }

 private:
  int ran_ = 0;
  std::string skipped_;
};

// A test none of whose rows could be set up fails; one with some rows left out ends as skipped,
// naming them, so that ctest's summary shows it (a failure in the rows that ran still fails it).
#define END_TABLE_ROWS(rows)                                                \
  do {                                                                      \
    if ((rows).ran() == 0) {                                                \
      ADD_FAILURE() << "no row could be set up here: " << (rows).skipped(); \
    } else if (!(rows).skipped().empty()) {                                 \
      GTEST_SKIP() << "rows not run here: " << (rows).skipped();            \
    }                                                                       \
  } while (0)

// Runs `body` as a user without privileges (nobody, in a child process, when this one is root;
// here otherwise), where permissions hold; its failures are the test's. False, with the reason in
// `why`, when it cannot run.
bool RunUnprivileged(const std::function<void()>& body, std::string* why);

}  // namespace testing_support
