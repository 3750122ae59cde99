#include "base/run_record.h"

#include <mutex>
#include <utility>
#include <vector>

namespace run_records {
namespace {

std::mutex g_mutex;
std::vector<std::pair<void (*)(), void (*)()>> g_records;  // guarded by g_mutex

}  // namespace

void Add(void (*end)(), void (*begin)()) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_records.emplace_back(end, begin);
}

void EndAll() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& record : g_records) record.first();
}

void BeginAll() {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& record : g_records) record.second();
}

}  // namespace run_records
