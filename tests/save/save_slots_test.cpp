// "gamesave.sav": layout, round trips of every slot, damaged files and records, and no loss of any
// slot when a file operation of a save fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "engine/data/save_texts.h"
#include "tests/save/save_fixture.h"

namespace {

using save_test::Int32At;
using save_test::ReadBytes;
using save_test::Uint16At;

class SaveSlots : public ::testing::Test {
 protected:
  SlotFileResult Save(int32_t slot, int32_t mark) {
    return SaveSlotToFile(dir_.path(), slot, save_test::MarkedPayload(mark));
  }
  // The mark stored in a slot, -1 when it cannot be loaded.
  int32_t MarkOf(int32_t slot) {
    SaveSlotPayload p;
    if (LoadSlotFromFile(dir_.path(), slot, &p) != SlotFileResult::kOk) return -1;
    return p.scene;
  }
  std::string File() { return ReadBytes(dir_.File("gamesave.sav")); }
  testing_support::TempDir dir_;
};

TEST_F(SaveSlots, LayoutOfTheFirstSavesAndTheRewriteInPlace) {
  ASSERT_EQ(Save(42, 1), SlotFileResult::kOk);
  std::string file = File();
  ASSERT_EQ(file.size(), 4360u);
  EXPECT_EQ(file.substr(0, 4), "QELU");
  EXPECT_EQ(Int32At(file, 4), 1);
  EXPECT_EQ(Int32At(file, 8), 4148);
  EXPECT_EQ(Uint16At(file, 12), 42);
  for (size_t i = 14; i < 212; i += 2) EXPECT_EQ(Uint16At(file, i), 0) << i;
  // The record: the payload scrambled with the key that follows it.
  std::string payload = file.substr(212, 4144);
  const uint32_t key = static_cast<uint32_t>(Int32At(file, 212 + 4144));
  EXPECT_NE(key, 0u);
  save_test::Unscramble(file.substr(212, 4148)).swap(payload);
  const SaveSlotPayload expected = save_test::MarkedPayload(1);
  EXPECT_EQ(0, std::memcmp(payload.data(), &expected, sizeof expected));
  EXPECT_EQ(Int32At(payload, 0), 4144);
  EXPECT_EQ(Int32At(payload, 140), 18);
  EXPECT_EQ(Int32At(payload, 144 + 999 * 4), 999 * 7 + 1);

  ASSERT_EQ(Save(42, 2), SlotFileResult::kOk);
  file = File();
  EXPECT_EQ(file.size(), 4360u);
  EXPECT_EQ(Int32At(file, 4), 1);
  EXPECT_NE(static_cast<uint32_t>(Int32At(file, 212 + 4144)), key);  // a new key each save
  ASSERT_EQ(Save(7, 3), SlotFileResult::kOk);
  file = File();
  EXPECT_EQ(file.size(), 4360u + 4148u);
  EXPECT_EQ(Int32At(file, 4), 2);
  EXPECT_EQ(Uint16At(file, 14), 7);
  EXPECT_EQ(MarkOf(42), 2);
  EXPECT_EQ(MarkOf(7), 3);
  EXPECT_EQ(MarkOf(5), -1);
  SaveSlotPayload p;
  EXPECT_EQ(LoadSlotFromFile(dir_.path(), 5, &p), SlotFileResult::kAbnormal);
  EXPECT_STREQ(SlotFileMessage(SlotFileResult::kAbnormal), save_texts::kSaveAbnormal);
  EXPECT_EQ(Save(100, 1), SlotFileResult::kAbnormal);
  EXPECT_EQ(Save(-1, 1), SlotFileResult::kAbnormal);
  EXPECT_EQ(File(), file);
}

TEST_F(SaveSlots, EveryFieldRoundTripsAndTitlesAreCut) {
  SaveSlotPayload p = save_test::MarkedPayload(9);
  SetSaveTitle(&p, "123456789012345678901234567890123456789012345");  // 45 bytes
  EXPECT_EQ(std::string(p.title), "123456789012345678901234567890123456789");
  ASSERT_EQ(SaveSlotToFile(dir_.path(), 0, p), SlotFileResult::kOk);
  SaveSlotPayload back;
  ASSERT_EQ(LoadSlotFromFile(dir_.path(), 0, &back), SlotFileResult::kOk);
  EXPECT_EQ(0, std::memcmp(&back, &p, sizeof p));

  std::array<SaveSlotSummary, kSaveSlotCount> summaries;
  summaries[3].used = true;  // cleared by the listing
  ASSERT_EQ(ReadSlotSummaries(dir_.path(), &summaries), SlotFileResult::kOk);
  EXPECT_FALSE(summaries[3].used);
  ASSERT_TRUE(summaries[0].used);
  EXPECT_EQ(summaries[0].game_date, p.flags[21] * 100 + p.flags[22]);
  EXPECT_EQ(summaries[0].flag50, p.flags[50]);
  EXPECT_EQ(summaries[0].play_time, p.play_time);
  EXPECT_EQ(summaries[0].saved_at.second, p.saved_at.second);
  EXPECT_STREQ(summaries[0].title, p.title);
}

TEST_F(SaveSlots, AllHundredSlotsManyTimesOver) {
  for (int round = 0; round < 3; ++round) {
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
      const int32_t slot_order = (slot * 37 + round) % kSaveSlotCount;  // an order unlike the numbers
      ASSERT_EQ(Save(slot_order, round * 1000 + slot_order), SlotFileResult::kOk);
    }
    EXPECT_EQ(File().size(), 212u + 100u * 4148u);
    std::array<SaveSlotSummary, kSaveSlotCount> summaries;
    ASSERT_EQ(ReadSlotSummaries(dir_.path(), &summaries), SlotFileResult::kOk);
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
      ASSERT_EQ(MarkOf(slot), round * 1000 + slot) << "round " << round << " slot " << slot;
      ASSERT_TRUE(summaries[slot].used);
      EXPECT_EQ(summaries[slot].play_time, 3600 + round * 1000 + slot);
    }
  }
  EXPECT_EQ(DeleteSaveSlotFile(dir_.path()), true);
  EXPECT_FALSE(plat::FileExists(dir_.File("gamesave.sav").c_str()));
  std::array<SaveSlotSummary, kSaveSlotCount> summaries;
  EXPECT_EQ(ReadSlotSummaries(dir_.path(), &summaries), SlotFileResult::kNoFile);
  EXPECT_EQ(MarkOf(0), -1);
}

// A file with three slots (10, 20, 30), damaged in one region at a time.
struct DamageCase {
  const char* name;
  void (*damage)(std::string* file);
  // Slots still listed and loadable (record damage), or none (header damage).
  std::vector<int32_t> sound;
  SlotFileResult list_result;
  SlotFileResult save_result;  // saving slot 40 into the damaged file
};

void Set(std::string* f, size_t offset, int32_t v) {
  save_test::PutInt32(f, offset, v);
}
void Set16(std::string* f, size_t offset, uint16_t v) {
  std::memcpy(f->data() + offset, &v, 2);
}

const DamageCase kDamage[] = {
    {"empty file", [](std::string* f) { f->clear(); }, {}, SlotFileResult::kAbnormal, SlotFileResult::kOk},
    {"header cut", [](std::string* f) { f->resize(11); }, {}, SlotFileResult::kAbnormal, SlotFileResult::kCannotOpen},
    {"index cut", [](std::string* f) { f->resize(100); }, {}, SlotFileResult::kAbnormal, SlotFileResult::kCannotOpen},
    {"wrong magic", [](std::string* f) { (*f)[0] = 'X'; }, {}, SlotFileResult::kAbnormal, SlotFileResult::kCannotOpen},
    {"count above 100",
     [](std::string* f) { Set(f, 4, 101); },
     {},
     SlotFileResult::kAbnormal,
     SlotFileResult::kCannotOpen},
    {"negative count",
     [](std::string* f) { Set(f, 4, -1); },
     {},
     SlotFileResult::kAbnormal,
     SlotFileResult::kCannotOpen},
    {"record size other than 4148",
     [](std::string* f) { Set(f, 8, 4000); },
     {},
     SlotFileResult::kAbnormal,
     SlotFileResult::kCannotOpen},
    {"garbage in record 1",
     [](std::string* f) { std::memset(f->data() + 212 + 4148, 0x55, 300); },
     {10, 30},
     SlotFileResult::kAbnormal,
     SlotFileResult::kOk},
    {"key of record 0 changed",
     [](std::string* f) { (*f)[212 + 4144] ^= 1; },
     {20, 30},
     SlotFileResult::kAbnormal,
     SlotFileResult::kOk},
    {"last record cut short",
     [](std::string* f) { f->resize(f->size() - 10); },
     {10, 20},
     SlotFileResult::kAbnormal,
     SlotFileResult::kOk},
    {"last record missing",
     [](std::string* f) { f->resize(212 + 2 * 4148); },
     {10, 20},
     SlotFileResult::kAbnormal,
     SlotFileResult::kOk},
    {"index names slot 150",
     [](std::string* f) { Set16(f, 12 + 2, 150); },
     {10, 30},
     SlotFileResult::kAbnormal,
     SlotFileResult::kOk},
    {"index names slot 10 twice",
     [](std::string* f) { Set16(f, 12 + 4, 10); },
     {10, 20},
     SlotFileResult::kAbnormal,
     SlotFileResult::kOk},
    {"stale entries after the count",
     [](std::string* f) { Set16(f, 12 + 2 * 50, 40); },
     {10, 20, 30},
     SlotFileResult::kOk,
     SlotFileResult::kOk},
    {"trailing bytes",
     [](std::string* f) { f->append(1000, 'z'); },
     {10, 20, 30},
     SlotFileResult::kOk,
     SlotFileResult::kOk},
};

TEST_F(SaveSlots, DamageHidesOnlyWhatIsDamaged) {
  for (const DamageCase& c : kDamage) {
    std::remove(dir_.File("gamesave.sav").c_str());
    ASSERT_EQ(Save(10, 10), SlotFileResult::kOk);
    ASSERT_EQ(Save(20, 20), SlotFileResult::kOk);
    ASSERT_EQ(Save(30, 30), SlotFileResult::kOk);
    std::string file = File();
    c.damage(&file);
    save_test::WriteBytes(dir_.File("gamesave.sav"), file);

    std::array<SaveSlotSummary, kSaveSlotCount> summaries;
    EXPECT_EQ(ReadSlotSummaries(dir_.path(), &summaries), c.list_result) << c.name;
    for (int32_t slot : {10, 20, 30, 40}) {
      const bool sound = std::find(c.sound.begin(), c.sound.end(), slot) != c.sound.end();
      EXPECT_EQ(summaries[slot].used, sound) << c.name << " slot " << slot;
      EXPECT_EQ(MarkOf(slot), sound ? slot : -1) << c.name << " slot " << slot;
    }
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
      if (slot % 10 != 0) {
        ASSERT_FALSE(summaries[slot].used) << c.name << " slot " << slot;
      }
    }

    // Saving another slot either refuses to touch a file it cannot understand, or keeps every
    // sound slot and adds the new one.
    EXPECT_EQ(Save(40, 40), c.save_result) << c.name;
    if (c.save_result != SlotFileResult::kOk) {
      EXPECT_EQ(File(), file) << c.name;
      continue;
    }
    for (int32_t slot : c.sound) EXPECT_EQ(MarkOf(slot), slot) << c.name << " after saving, slot " << slot;
    EXPECT_EQ(MarkOf(40), 40) << c.name;
    // Saving a damaged slot again repairs it.
    for (int32_t slot : {10, 20, 30}) ASSERT_EQ(Save(slot, slot), SlotFileResult::kOk) << c.name;
    for (int32_t slot : {10, 20, 30, 40}) EXPECT_EQ(MarkOf(slot), slot) << c.name << " after repair";
  }
}

// A quick save goes on after the newest numbered quick save of the file, whoever made it; a file
// without numbers (written before them) goes on after the caller's own last one. The slot chosen
// is written with its number and nothing else changes.
TEST_F(SaveSlots, AQuickSaveGoesOnAfterTheNewestQuickSaveInTheFile) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  constexpr int32_t kDamaged = -2;
  struct Quick {
    int32_t index;   // slot 90 + index
    int32_t number;  // -1: a save of the player's own; kDamaged: a record that cannot be read
  };
  struct Row {
    const char* name;
    std::vector<Quick> file;
    int32_t last_index;
    int32_t slot, number;
  };
  const Row rows[] = {
      {"no file", {}, -1, 90, 1},
      {"no file and a last quick save remembered", {}, 4, 95, 1},
      {"a file from before the numbers", {{0, -1}, {1, -1}, {2, -1}}, 2, 93, 1},
      {"another process saved after this one's last", {{0, 1}, {1, 2}}, 0, 92, 3},
      {"the numbers go round past the last slot", {{8, 9}, {9, 10}, {0, 11}}, 9, 91, 12},
      {"a save of the player's own in a quick slot", {{0, 1}, {1, -1}, {2, 2}}, 1, 93, 3},
      {"the newest one damaged", {{0, 1}, {1, 2}, {2, kDamaged}}, 2, 92, 3},
      {"numbers at the top of the range", {{4, kTop}, {5, kTop}}, 5, 96, kTop},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::remove(dir_.File("gamesave.sav").c_str());
    ASSERT_EQ(Save(3, 3), SlotFileResult::kOk);
    for (const Quick& q : row.file) {
      SaveSlotPayload p = save_test::MarkedPayload(90 + q.index);
      p.quick_save_number = q.number;
      ASSERT_EQ(SaveSlotToFile(dir_.path(), 90 + q.index, p), SlotFileResult::kOk);
      if (q.number == kDamaged) {
        std::string file = File();
        file[212 + static_cast<size_t>(Int32At(file, 4) - 1) * 4148] ^= 0x40;  // its size field
        save_test::WriteBytes(dir_.File("gamesave.sav"), file);
      }
    }
    SaveSlotPayload p = save_test::MarkedPayload(77);
    int32_t slot = -1;
    ASSERT_EQ(SaveQuickSlotToFile(dir_.path(), row.last_index, &p, &slot), SlotFileResult::kOk);
    EXPECT_EQ(slot, row.slot);
    EXPECT_EQ(p.quick_save_number, row.number);
    SaveSlotPayload stored;
    ASSERT_EQ(LoadSlotFromFile(dir_.path(), row.slot, &stored), SlotFileResult::kOk);
    EXPECT_EQ(stored.scene, 77);
    EXPECT_EQ(stored.quick_save_number, row.number);
    EXPECT_EQ(MarkOf(3), 3);
    for (const Quick& q : row.file) {
      if (90 + q.index == row.slot) continue;
      EXPECT_EQ(MarkOf(90 + q.index), q.number == kDamaged ? -1 : 90 + q.index);
    }
  }
}

// Two processes quick-saving in one folder, each remembering only its own last quick save: they
// take turns over the ten slots, and a run of one goes round them in order.
TEST_F(SaveSlots, QuickSavesOfTwoWritersTakeTurnsAndGoRound) {
  int32_t last[2] = {-1, -1};
  std::vector<int32_t> slots;
  for (int32_t n = 0; n < 14; ++n) {
    const int32_t writer = n < 4 ? n % 2 : 0;
    SaveSlotPayload p = save_test::MarkedPayload(n);
    int32_t slot = -1;
    ASSERT_EQ(SaveQuickSlotToFile(dir_.path(), last[writer], &p, &slot), SlotFileResult::kOk);
    EXPECT_EQ(p.quick_save_number, n + 1);
    last[writer] = slot - kQuickSaveFirstSlot;
    slots.push_back(slot);
  }
  EXPECT_EQ(slots, (std::vector<int32_t>{90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 90, 91, 92, 93}));
  for (int32_t slot = 90; slot < 100; ++slot) EXPECT_EQ(MarkOf(slot), slot < 94 ? slot - 80 : slot - 90);
}

TEST_F(SaveSlots, FullFileReusesARecordThatNoUsableIndexEntryNames) {
  for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) ASSERT_EQ(Save(slot, slot), SlotFileResult::kOk);
  std::string file = File();
  Set16(&file, 12 + 2 * 60, 500);  // record 60 names no slot, so slot 60 is lost already
  save_test::WriteBytes(dir_.File("gamesave.sav"), file);
  EXPECT_EQ(MarkOf(60), -1);
  ASSERT_EQ(Save(60, 1060), SlotFileResult::kOk);
  for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) {
    ASSERT_EQ(MarkOf(slot), slot == 60 ? 1060 : slot) << slot;
  }
}

// A link at "gamesave.sav" whose target is not there (a synced folder not mounted yet, a link to
// such a link, a loop of links) is the player's saves out of reach, not "no saves": listing,
// loading and saving each say so naming where the link points, and no save puts a file in its
// place or where it points. Once the target is back its slots load and the saves go there.
TEST_F(SaveSlots, ALinkToNothingIsToldAndKeptAndItsTargetUsedOnceBack) {
  namespace fs = std::filesystem;
  for (int32_t slot : {10, 20}) ASSERT_EQ(Save(slot, slot), SlotFileResult::kOk);
  const std::string saved = File();
  std::remove(dir_.File("gamesave.sav").c_str());
  testing_support::TempDir elsewhere;
  const std::string end = elsewhere.File("sync/gamesave.sav");
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // at, to: the last one at "gamesave.sav"
    bool folder_there;
  };
  const std::string sync = elsewhere.File("sync");
  const Row rows[] = {
      {"a link into a folder not mounted", {{dir_.File("gamesave.sav"), end}}, false},
      {"a link to a folder's file that is not there", {{dir_.File("gamesave.sav"), end}}, true},
      {"a link to a link to nothing",
       {{elsewhere.File("hop"), end}, {dir_.File("gamesave.sav"), elsewhere.File("hop")}},
       false},
      {"a link in a loop of links",
       {{sync + "/gamesave.sav", elsewhere.File("loop")},
        {elsewhere.File("loop"), sync + "/gamesave.sav"},
        {dir_.File("GAMESAVE.SAV"), elsewhere.File("loop")}},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(sync);
    for (const char* name : {"hop", "loop"}) fs::remove(elsewhere.File(name));
    if (row.folder_there) fs::create_directories(sync);
    for (const auto& [at, to] : row.links) fs::create_symlink(to, at);
    const std::string link = row.links.back().first;
    const std::string target = row.links.back().second;

    std::string reason;
    std::array<SaveSlotSummary, kSaveSlotCount> summaries;
    EXPECT_EQ(ReadSlotSummaries(dir_.path(), &summaries, &reason), SlotFileResult::kAbnormal);
    EXPECT_NE(reason.find(target), std::string::npos) << reason;
    SaveSlotPayload p;
    reason.clear();
    EXPECT_EQ(LoadSlotFromFile(dir_.path(), 10, &p, &reason), SlotFileResult::kCannotOpen);
    EXPECT_NE(reason.find(target), std::string::npos) << reason;
    for (int32_t slot : {30, 91}) {
      reason.clear();
      EXPECT_EQ(SaveSlotToFile(dir_.path(), slot, save_test::MarkedPayload(slot), &reason),
                SlotFileResult::kCannotOpen);
      EXPECT_NE(reason.find(target), std::string::npos) << reason;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), target);
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path())) {
      // The folder's lock files for the writers' turns aside.
      if (e.path().filename().string().rfind(".morvane.", 0) != 0) names.push_back(e.path().filename());
    }
    EXPECT_EQ(names, std::vector<std::string>{fs::path(link).filename()}) << "nothing is made beside the link";
    if (row.folder_there) {
      EXPECT_TRUE(fs::is_empty(sync) || fs::is_symlink(fs::symlink_status(sync + "/gamesave.sav")));
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(sync))) << "made through the link";
    }

    // The target is back.
    fs::remove(sync + "/gamesave.sav");
    fs::create_directories(sync);
    save_test::WriteBytes(sync + "/gamesave.sav", saved);
    EXPECT_EQ(MarkOf(10), 10);
    EXPECT_EQ(Save(30, 30), SlotFileResult::kOk);
    EXPECT_TRUE(fs::is_symlink(link));
    for (int32_t slot : {10, 20, 30}) EXPECT_EQ(MarkOf(slot), slot);
    EXPECT_GT(ReadBytes(sync + "/gamesave.sav").size(), saved.size());
    fs::remove(link);
  }
}

TEST_F(SaveSlots, UnreadableFileIsNeverReplaced) {
  ASSERT_EQ(Save(1, 1), SlotFileResult::kOk);
  const std::string before = File();
  {
    save_test::FaultHook hook([](plat::FileOp op, int64_t, const std::string&) { return op == plat::FileOp::kRead; });
    EXPECT_EQ(Save(2, 2), SlotFileResult::kCannotOpen);
    SaveSlotPayload p;
    EXPECT_EQ(LoadSlotFromFile(dir_.path(), 1, &p), SlotFileResult::kCannotOpen);
    // Listed, it is not "no saves": the player is told the file is abnormal.
    std::array<SaveSlotSummary, kSaveSlotCount> summaries;
    EXPECT_EQ(ReadSlotSummaries(dir_.path(), &summaries), SlotFileResult::kAbnormal);
  }
  EXPECT_EQ(File(), before);
  EXPECT_EQ(MarkOf(1), 1);
}

// Each file operation of a save fails in turn, once or from then on: afterwards every slot saved
// before is intact, and the new one is there exactly when the save said so (or the failure came after
// the new file was complete and in place).
TEST_F(SaveSlots, EveryFailingFileOperationKeepsEarlierSlots) {
  for (int32_t slot = 0; slot < 5; ++slot) ASSERT_EQ(Save(slot, slot), SlotFileResult::kOk);
  const std::string before = File();
  int64_t operations = 0;
  {
    save_test::FaultHook counter([](plat::FileOp, int64_t, const std::string&) { return false; });
    ASSERT_EQ(Save(2, 102), SlotFileResult::kOk);
    operations = counter.operations();
  }
  ASSERT_GT(operations, 3);
  for (bool crash : {false, true}) {
    for (int64_t failing = 0; failing < operations; ++failing) {
      save_test::WriteBytes(dir_.File("gamesave.sav"), before);
      SlotFileResult result;
      {
        save_test::FaultHook hook([&](plat::FileOp, int64_t number, const std::string&) {
          return crash ? number >= failing : number == failing;
        });
        result = Save(2, 102);
      }
      const std::string where = (crash ? "crash at operation " : "failure of operation ") + std::to_string(failing);
      for (int32_t slot : {0, 1, 3, 4}) EXPECT_EQ(MarkOf(slot), slot) << where;
      const int32_t two = MarkOf(2);
      if (result == SlotFileResult::kOk) {
        EXPECT_EQ(two, 102) << where;
      } else {
        EXPECT_TRUE(two == 2 || two == 102) << where << " slot 2 reads " << two;
      }
      EXPECT_NE(result, SlotFileResult::kNoFile);
    }
  }
}

}  // namespace
