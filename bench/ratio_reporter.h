#pragma once
// A console reporter that also remembers each benchmark's adjusted real time
// per iteration, so a benchmark's main can print ratios measured in one run.
// With --benchmark_repetitions a benchmark's figure is the median of its
// repetitions; benchmarks that failed or were skipped are not remembered.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;     // benchmark name -> time per iteration
  std::map<std::string, double> cpuTimes;  // the same in CPU time, steadier on a busy machine
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      // Repetitions come before their statistics: the median replaces them.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      times[r.run_name.str()] = r.GetAdjustedRealTime();
      cpuTimes[r.run_name.str()] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The time of the benchmark named so, options such as "/iterations:1/manual_time"
  // after its name allowed; 0 when it did not run.
  double TimeOf(std::string_view name) const {
    for (const auto& [key, time] : times) {
      const bool named = key.compare(0, name.size(), name) == 0;
      if (named && (key.size() == name.size() || key[name.size()] == '/')) return time;
    }
    return 0;
  }
};

}  // namespace kestrova::bench
