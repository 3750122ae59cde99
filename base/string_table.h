// CStringTable: an ordered key-to-text map filled from "key=value" lines (the configuration hints).
#pragma once

#include <map>

#include "base/qv_string.h"

class CStringTable {
 public:
  CStringTable() = default;
  virtual ~CStringTable() = default;

  // Adds every "key=value" record of the text; records end at CR, LF and the end of the text, and
  // records without '=' are skipped. A later record with the same key wins.
  void Parse(const CQVString& text);
  void Set(const CQVString& key, const CQVString& value);
  // The value's text, or the empty text when the key is absent; never null.
  const char* Get(const CQVString& key) const;
  void Clear() { entries_.clear(); }

 private:
  std::map<CQVString, CQVString> entries_;
  CQVString empty_;
};
