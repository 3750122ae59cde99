/*
 * Builds one archive member per distinct hit-map file named by the button contexts, holding the
 * encoded grid made from that context's table.
 */
#include "tests/support/button_maps.h"

#include <set>
#include <string>

#include "engine/ui/button_contexts.h"
#include "tools/hit_map_file.h"

namespace testing_support {

std::vector<fpk::MemberInput> ButtonMapMembers() {
  std::vector<fpk::MemberInput> members;
  std::set<std::string> seen;
  for (const ButtonContextTables& c : kButtonContexts) {
    // The set keeps only the first context naming a file, so a shared file's grid comes from the
    // earlier entry.
    if (c.map_file == nullptr || !seen.insert(c.map_file).second) continue;
    members.push_back({c.map_file, hit_map_file::Encode(hit_map_file::MakeGrid(c))});
  }
  return members;
}

}  // namespace testing_support
