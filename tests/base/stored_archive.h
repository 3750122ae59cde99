// Hand-made archives whose directory may claim sizes the data does not have, for the loaders' tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/base/fpk_fixture.h"

namespace stored_archive {

struct Member {
  std::string name;
  std::string bytes;
  uint32_t declared_size;  // the size the directory claims
};

// Stored members in the compact layout, their bytes one after the other in the given order.
inline std::string Build(const std::vector<Member>& members) {
  uint32_t offset = 4 + 32 * static_cast<uint32_t>(members.size());
  std::vector<fpk_test::RawEntry> entries;
  std::string body;
  for (const Member& m : members) {
    entries.push_back({offset + static_cast<uint32_t>(body.size()), m.declared_size, fpk_test::NameField(m.name)});
    body += m.bytes;
  }
  return fpk_test::CompactArchive(static_cast<uint32_t>(members.size()), entries, body);
}

}  // namespace stored_archive
