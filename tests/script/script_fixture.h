// A CScript over an archive assembled from scenario source, with its error boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/script/script.h"
#include "platform/system/codepage.h"
#include "tests/support/scenario_data.h"
#include "tests/support/temp_dir.h"

namespace script_test {

inline std::string Sjis(const std::string& utf8) {
  std::string out;
  EXPECT_TRUE(plat::Utf8ToCp932(utf8, &out)) << utf8;
  return out;
}

inline std::string Utf8(const std::string& sjis) {
  return plat::Cp932ToUtf8Lenient(sjis);
}

class ScriptFixture : public ::testing::Test {
 protected:
  void Use(const std::vector<fpk::MemberInput>& members) {
    archive_ = dir_.Write("data.fpk", testing_support::ArchiveBytes(members));
    script_->SetArchive(archive_.c_str());
    script_->SetErrorReporter([this](const char* text) { boxes_.push_back(Utf8(text)); });
  }
  void UseSource(const std::string& source) { Use(testing_support::ScenarioMembers(source)); }
  // A new reader over the current archive (one that has loaded nothing yet).
  void Fresh() {
    script_ = std::make_unique<CScript>();
    script_->SetArchive(archive_.c_str());
    script_->SetErrorReporter([this](const char* text) { boxes_.push_back(Utf8(text)); });
  }

  testing_support::TempDir dir_;
  std::string archive_;
  std::unique_ptr<CScript> script_ = std::make_unique<CScript>();
  std::vector<std::string> boxes_;  // UTF-8
};

}  // namespace script_test
