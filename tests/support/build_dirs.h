// Where the tests' sources and the build they belong to lie. The two folders are compiled into one
// generated file of the build, so that no other test file's compile depends on where the clone
// is and a fresh clone takes them from the compiler cache.
#pragma once

namespace testing_support {

const char* SourceDir();
const char* BinaryDir();

}  // namespace testing_support
