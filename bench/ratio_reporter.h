#pragma once
// A console reporter that also remembers each benchmark's adjusted real time
// per iteration, so a benchmark's main can print ratios measured in one run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kestrova::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;     // benchmark name -> time per iteration
  std::map<std::string, double> cpuTimes;  // the same in CPU time, steadier on a busy machine
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      times[r.benchmark_name()] = r.GetAdjustedRealTime();
      cpuTimes[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace kestrova::bench
