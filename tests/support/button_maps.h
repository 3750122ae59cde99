// The hit maps of the screens' button contexts, made from their tables, as members for a test's
// "data.fpk".
#pragma once

#include <vector>

#include "tools/fpk_writer.h"

namespace testing_support {

// One member per map file the contexts name (a file two contexts share comes once).
std::vector<fpk::MemberInput> ButtonMapMembers();

}  // namespace testing_support
