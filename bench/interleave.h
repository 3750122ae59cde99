// Two ways of doing the same work, timed in turns within each iteration so that both meet the same
// machine load, each by the process's CPU time so that time spent waiting for a busy machine's
// cores counts for neither.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>

namespace bench {

// Milliseconds of CPU time the process has used so far.
inline double ProcessCpuMs() {
  return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct PairTimes {
  double first_ms = 0, second_ms = 0;  // mean per iteration
  // The second way's time over the first's; 0 when the first took no measurable time.
  double Ratio() const { return first_ms > 0 ? second_ms / first_ms : 0; }
};

// Runs `first` then `second` in every iteration; answers their mean times.
template <class First, class Second>
PairTimes Interleave(benchmark::State& state, First first, Second second) {
  double a = 0, b = 0;
  for (auto _ : state) {
    const double t0 = ProcessCpuMs();
    first();
    const double t1 = ProcessCpuMs();
    second();
    const double t2 = ProcessCpuMs();
    a += t1 - t0;
    b += t2 - t1;
  }
  PairTimes times;
  if (state.iterations() > 0) {
    const double n = static_cast<double>(state.iterations());
    times = {a / n, b / n};
  }
  return times;
}

}  // namespace bench
