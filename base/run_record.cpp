#include "base/run_record.h"

#include <mutex>
#include <utility>
#include <vector>

namespace run_records {
namespace {

// Never destroyed, and made on first use: records may be registered while static objects are
// being made.
struct Registry {
  std::mutex mutex;
  std::vector<std::pair<void (*)(), void (*)()>> records;  // guarded by mutex
};

Registry& R() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void Add(void (*end)(), void (*begin)()) {
  std::lock_guard<std::mutex> lock(R().mutex);
  R().records.emplace_back(end, begin);
}

void EndAll() {
  std::lock_guard<std::mutex> lock(R().mutex);
  for (auto& record : R().records) record.first();
}

void BeginAll() {
  std::lock_guard<std::mutex> lock(R().mutex);
  for (auto& record : R().records) record.second();
}

}  // namespace run_records
