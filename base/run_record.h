// Records that belong to one run of the game rather than to the process: each lives as long as the
// application object, so a process that runs the game again (tests) starts them anew with it.
#pragma once

#include <memory>

namespace run_records {

// Registers a record's two halves; called once per record, on its first use.
void Add(void (*end)(), void (*begin)());
// Ends every record (while what they refer to still stands), then makes them anew. Main thread
// only, with no other thread running game code.
void EndAll();
void BeginAll();

}  // namespace run_records

// The record of type T: made on first use, then the same one until the next EndAll/BeginAll.
template <typename T>
T& RunRecord() {
  static T* record = [] {
    run_records::Add([] { std::destroy_at(record); }, [] { std::construct_at(record); });
    return new T();
  }();
  return *record;
}
