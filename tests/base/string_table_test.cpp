/*
 * Tests for CStringTable. Parse splits text into records at line ends and splits each record at
 * its first '=' into key and value. A later record with the same key replaces the earlier one. Get
 * returns the empty text, never null, for any key it lacks. Set replaces a value, Clear empties
 * the table, and keys compare as exact bytes with case kept.
 */
#include "base/string_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringTable, ParsesRecordsAndTheLastOneWins) {
  CStringTable table;
  // "b=2=3" splits only at the first '=', giving the value "2=3". The later "a=4" replaces "a=1".
  table.Parse("a=1\r\nb=2=3\r\na=4");
  EXPECT_STREQ(table.Get("a"), "4");
  EXPECT_STREQ(table.Get("b"), "2=3");
}

TEST(StringTable, RecordsKeepTheirBytesAsWritten) {
  CStringTable table;
  const std::string hint = "\x83\x74\x83\x48\x83\x93\x83\x67=\x95\x5C\x8E\xA6 ";  // Shift-JIS key and value
  // A lone carriage return also ends a record, so " key = spaced " and "no equals sign" are
  // separate records. Spaces around keys and values are kept.
  table.Parse(("=empty key\n key = spaced \rno equals sign\n\n" + hint + "\nlast=").c_str());
  EXPECT_STREQ(table.Get(""), "empty key");
  EXPECT_STREQ(table.Get(" key "), " spaced ");
  // Keys are not trimmed, so "key" finds nothing.
  EXPECT_STREQ(table.Get("key"), "");
  EXPECT_STREQ(table.Get("no equals sign"), "");
  EXPECT_STREQ(table.Get("\x83\x74\x83\x48\x83\x93\x83\x67"), "\x95\x5C\x8E\xA6 ");
  EXPECT_STREQ(table.Get("last"), "");
  EXPECT_STREQ(table.Get("Last"), "");
}

TEST(StringTable, AbsentKeysGiveTheEmptyTextNeverNull) {
  CStringTable table;
  table.Parse("");
  table.Parse(CQVString());
  ASSERT_NE(table.Get("missing"), nullptr);
  EXPECT_STREQ(table.Get("missing"), "");
  table.Set("k", "v");
  table.Set("k", "w");
  EXPECT_STREQ(table.Get("k"), "w");
  table.Clear();
  ASSERT_NE(table.Get("k"), nullptr);
  EXPECT_STREQ(table.Get("k"), "");
}

TEST(StringTable, KeysAreCaseSensitiveAndOrderedByBytes) {
  CStringTable table;
  table.Parse("A=upper\na=lower\n=none\n\x81\x40=wide");
  EXPECT_STREQ(table.Get("A"), "upper");
  EXPECT_STREQ(table.Get("a"), "lower");
  EXPECT_STREQ(table.Get(""), "none");
  EXPECT_STREQ(table.Get("\x81\x40"), "wide");
}

}  // namespace
