// Scenario data for tests: sources in the scenario text form assembled into archive members, and
// archives written from members.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/fpk_writer.h"

namespace testing_support {

// The members of an assembled source; an assembler error fails the current test (and gives none).
std::vector<fpk::MemberInput> ScenarioMembers(const std::string& source);

// Archive bytes holding `members`; a packer error fails the current test.
std::string ArchiveBytes(const std::vector<fpk::MemberInput>& members);

// Archive bytes of small KG pictures under `names`, as the character archive the standing
// characters are drawn from.
std::string CharacterArchive(const std::vector<std::string>& names);

// The least a game needs to start, in `dir`/game: empty resource tables and the message window's
// chip sheet.
void WriteSmallGame(const TempDir& dir);

// Adds (or replaces, ignoring case) a member.
void PutMember(std::vector<fpk::MemberInput>* members, const std::string& name, const std::string& data);

}  // namespace testing_support
