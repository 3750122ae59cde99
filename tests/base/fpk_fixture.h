// Helpers shared by the archive tests: test data, archives written by the packer, hand-made
// archive bytes, and reading a member whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/fpk.h"
#include "tests/support/temp_dir.h"
#include "tools/fpk_writer.h"

namespace fpk_test {

// Bytes that mix random stretches, runs and repeated phrases, so that every encoder item occurs.
inline std::string MixedData(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(size);
  static const char* const kWords[] = {"message", "window ", "\x83\x41\x83\x8a", "flag", "  ", "0000", "scene"};
  while (out.size() < size) {
    size_t len = 1 + rng() % 300;
    switch (rng() % 4) {
      case 0:
        for (size_t i = 0; i < len; ++i) out.push_back(static_cast<char>(rng()));
        break;
      case 1:
        out.append(len, static_cast<char>(rng()));
        break;
      case 2:
        for (size_t i = 0; i < len / 4; ++i) out.append(kWords[rng() % 7]);
        break;
      default:
        if (out.size() > 10) {
          size_t from = rng() % out.size();
          for (size_t i = 0; i < len; ++i) out.push_back(out[from + i % (out.size() - from)]);
        }
        break;
    }
  }
  out.resize(size);
  return out;
}

inline std::string RandomData(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// Packs `members` into DIR/file_name and returns the path; fails the test on a packer error.
inline std::string WriteArchive(const testing_support::TempDir& dir, const std::string& file_name,
                                const std::vector<fpk::MemberInput>& members, const fpk::WriteOptions& options,
                                std::vector<fpk::MemberReport>* report = nullptr) {
  std::string bytes, error;
  if (!fpk::BuildArchive(members, options, &bytes, report, &error)) {
    ADD_FAILURE() << "packer refused: " << error;
  }
  return dir.Write(file_name, bytes);
}

// Reads the open member in pieces of `step` bytes until a read returns 0.
inline std::string ReadAll(CFPK& reader, int32_t step) {
  std::string out;
  std::string buffer(step, '\0');
  for (;;) {
    int32_t n = reader.Read(buffer.data(), step);
    if (n <= 0) break;
    out.append(buffer.data(), n);
  }
  return out;
}

inline void PutU32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>(v >> (8 * i)));
}

inline void PutU16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v));
  out->push_back(static_cast<char>(v >> 8));
}

// A 24-byte name field.
inline std::string NameField(const std::string& name) {
  std::string out = name;
  out.resize(24, '\0');
  return out;
}

struct RawEntry {
  uint32_t offset;
  uint32_t size;
  std::string name_field;  // exactly 24 bytes
  uint16_t hash = 0;
};

// Count word, 32-byte entries, then `body` (offsets are absolute, so callers add the header size).
inline std::string CompactArchive(uint32_t count_word, const std::vector<RawEntry>& entries, const std::string& body) {
  std::string out;
  PutU32(&out, count_word);
  for (const RawEntry& e : entries) {
    PutU32(&out, e.offset);
    PutU32(&out, e.size);
    out += e.name_field;
  }
  return out + body;
}

// Count word with layout bits, `body`, 36-byte entries masked with `key` when bit 31 is set,
// then the key and the directory offset.
inline std::string TrailerArchive(uint32_t count_word, const std::string& body, const std::vector<RawEntry>& entries,
                                  uint32_t key) {
  std::string out;
  PutU32(&out, count_word);
  out += body;
  uint32_t directory = static_cast<uint32_t>(out.size());
  bool masked = (count_word & 0x80000000u) != 0;
  for (const RawEntry& e : entries) {
    std::string raw;
    PutU32(&raw, e.offset);
    PutU32(&raw, e.size);
    raw += e.name_field;
    PutU16(&raw, e.hash);
    PutU16(&raw, 0);
    if (masked) {
      for (int w = 0; w < 9; ++w) {
        for (int b = 0; b < 4; ++b) raw[4 * w + b] = static_cast<char>(raw[4 * w + b] ^ (key >> (8 * b)));
      }
    }
    out += raw;
  }
  PutU32(&out, key);
  PutU32(&out, directory);
  return out;
}

}  // namespace fpk_test
