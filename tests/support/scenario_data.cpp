/*
 * Builds archive bytes for tests. Scenario text is assembled into named members, PutMember edits
 * such a list, and ArchiveBytes packs it with one fixed key. CharacterArchive and WriteSmallGame
 * call ArchiveBytes themselves. Failures go through gtest's ADD_FAILURE, so the test keeps running
 * on an empty member list or on whatever bytes came back.
 */
#include "tests/support/scenario_data.h"

#include <gtest/gtest.h>

#include "base/fpk.h"
#include "media/graphics/kg_encoder.h"
#include "tools/script_text.h"

namespace testing_support {

std::vector<fpk::MemberInput> ScenarioMembers(const std::string& source) {
  std::vector<scripttext::OutputFile> files;
  std::string error;
  if (!scripttext::Assemble(source, &files, &error)) {
    ADD_FAILURE() << "scenario source does not assemble: " << error;
    // Returning no members lets the caller go on and pack an empty archive, not stop the test.
    return {};
  }
  std::vector<fpk::MemberInput> members;
  // Each assembled file becomes one member with automatic packing, in the assembler's order.
  for (const scripttext::OutputFile& f : files) members.push_back({f.name, f.bytes, fpk::Packing::kAuto});
  return members;
}

std::string ArchiveBytes(const std::vector<fpk::MemberInput>& members) {
  std::string bytes, error;
  fpk::WriteOptions options;
  // Every archive these helpers write uses this same key.
  options.key = 0x1234567u;
  if (!fpk::BuildArchive(members, options, &bytes, nullptr, &error)) ADD_FAILURE() << "packer: " << error;
  return bytes;
}

std::string CharacterArchive(const std::vector<std::string>& names) {
  // One picture of 8 by 16 pixels (128 entries) in a single colour, shared by every name and
  // stored unpacked.
  const std::vector<uint32_t> pixels(8 * 16, 0xFF8080C0u);
  std::vector<fpk::MemberInput> members;
  for (const std::string& name : names)
    members.push_back({name, EncodeKG(8, 16, pixels.data()), fpk::Packing::kStored});
  return ArchiveBytes(members);
}

void PutMember(std::vector<fpk::MemberInput>* members, const std::string& name, const std::string& data) {
  for (fpk::MemberInput& m : *members) {
    // Names are compared by the archive's own comparison, and the first match is overwritten in
    // place, so it keeps its position and packing.
    if (CFPK::NameEquals(m.name.c_str(), name.c_str())) {
      m.data = data;
      return;
    }
  }
  // With no match, the member is appended with automatic packing.
  members->push_back({name, data, fpk::Packing::kAuto});
}

void WriteSmallGame(const TempDir& dir) {
  std::vector<fpk::MemberInput> tables;
  for (const char* name : {"charaid.tbl", "bmp.tbl", "se.tbl", "bgm.tbl", "movie.tbl", "se2.tbl", "bgm2.tbl"}) {
    // The tables exist but are empty, stored unpacked.
    tables.push_back({name, "", fpk::Packing::kStored});
  }
  dir.Write("game/data.fpk", ArchiveBytes(tables));
  const std::vector<uint32_t> sheet(800 * 416, 0xC0203048);
  // The chip sheet is one 800 by 416 picture, all one colour.
  dir.Write("game/chip.fpk", ArchiveBytes({{"MesChip.kg", EncodeKG(800, 416, sheet.data())}}));
}

}  // namespace testing_support
