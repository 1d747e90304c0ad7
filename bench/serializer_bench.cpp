// The binary serializer on a synthetic 20,000-command chapter (raw deflate):
// decoding as a ratio to bare inflation of the same payload, encoding as a
// ratio to bare deflate of it. Both baselines run in the same process.
//
// A third baseline builds the same records by copying them, with no file at
// all: every record, id and text still owns its allocation, so inflating plus
// building is the least a read into these records can cost, and decode over
// that sum is what the reading itself adds.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/ratio_reporter.h"
#include <libdeflate.h>

#include <cstdio>
#include <map>
#include <string>

#include "data/binary_serializer.h"
#include "data/story_records.h"
#include "platform/core/log.h"

namespace {

using namespace kestrova;
using namespace kestrova::player;
namespace ui = player::commands::ui;
namespace s2d = player::commands::scene2d;

Chapter MakeChapter() {
  const char* speakers[] = {"Mia", "Leo", "Narrator", "Ava", ""};
  Chapter chapter;
  for (int s = 0; s < 200; ++s) {
    Chapter::CommandState state;
    for (int c = 0; c < 100; ++c) {
      int n = s * 100 + c;
      float t = static_cast<float>(c) * 0.25f;
      switch (n % 5) {
        case 0: {
          auto x = std::make_shared<ui::Text>();
          x->speaker = speakers[n % 5 == 0 ? (n / 5) % 5 : 0];
          x->text = "Line " + std::to_string(n) + ": I never thought we would meet again here.";
          x->startTime = t;
          state.commands.push_back(x);
          break;
        }
        case 1: {
          auto x = std::make_shared<ui::WaitInput>();
          x->startTime = t;
          state.commands.push_back(x);
          break;
        }
        case 2: {
          auto x = std::make_shared<s2d::MoveObjectXY>();
          x->objectID = speakers[(n / 5) % 4];
          x->x = static_cast<float>(n % 640);
          x->y = 120.0f;
          x->time = 0.5f;
          x->easing = Ease::OutQuad;
          x->startTime = t;
          state.commands.push_back(x);
          break;
        }
        case 3: {
          auto x = std::make_shared<s2d::SetObjectVars>();
          x->objectID = speakers[(n / 5) % 4];
          x->variables["pose"] = n % 2 ? "smile" : "sad";
          x->startTime = t;
          state.commands.push_back(x);
          break;
        }
        default: {
          auto x = std::make_shared<ui::Choice>();
          x->text = "Option " + std::to_string(n);
          x->nextID = state.id;
          x->startTime = t;
          state.commands.push_back(x);
          break;
        }
      }
    }
    chapter.states.push_back(std::move(state));
  }
  return chapter;
}

struct Fixture {
  std::vector<uint8_t> file;     // the deflated chapter file
  std::vector<uint8_t> payload;  // its plain payload
  Chapter chapter;
  Fixture() : chapter(MakeChapter()) {
    data::WriteOptions o;
    o.compression = data::Compression::Deflate;
    file = data::BinarySerializer::Serialize(chapter, o).value();
    o.compression = data::Compression::None;
    auto plain = data::BinarySerializer::Serialize(chapter, o).value();
    payload.assign(plain.begin() + 14, plain.end());
  }
};

// The chapter's records made afresh, the way a read makes them: one shared
// record per command with its own texts.
std::shared_ptr<Chapter> CopyChapter(const Chapter& from) {
  auto to = std::make_shared<Chapter>(Chapter{from.id, {}});
  to->states.reserve(from.states.size());
  for (const Chapter::CommandState& s : from.states) {
    Chapter::CommandState& state = to->states.emplace_back(Chapter::CommandState{s.id, {}});
    state.commands.reserve(s.commands.size());
    for (const CommandPtr& c : s.commands) {
      if (auto* x = dynamic_cast<const ui::Text*>(c.get())) {
        state.commands.push_back(std::make_shared<ui::Text>(*x));
      } else if (auto* x = dynamic_cast<const ui::WaitInput*>(c.get())) {
        state.commands.push_back(std::make_shared<ui::WaitInput>(*x));
      } else if (auto* x = dynamic_cast<const s2d::MoveObjectXY*>(c.get())) {
        state.commands.push_back(std::make_shared<s2d::MoveObjectXY>(*x));
      } else if (auto* x = dynamic_cast<const s2d::SetObjectVars*>(c.get())) {
        state.commands.push_back(std::make_shared<s2d::SetObjectVars>(*x));
      } else if (auto* x = dynamic_cast<const ui::Choice*>(c.get())) {
        state.commands.push_back(std::make_shared<ui::Choice>(*x));
      }
    }
  }
  return to;
}

const Fixture& Data() {
  static Fixture f;
  return f;
}

void BM_InflateBaseline(benchmark::State& state) {
  const Fixture& f = Data();
  std::vector<uint8_t> out(f.payload.size());
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    size_t n = 0;
    libdeflate_deflate_decompress(d, f.file.data() + 14, f.file.size() - 14, out.data(), out.size(), &n);
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_decompressor(d);
}
// The two sides of the ratio swing apart from run to run on a shared machine
// (the baseline between two speeds): each is the median of repetitions run in
// turns with the other's.
BENCHMARK(BM_InflateBaseline)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_Decode(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    auto c = data::BinarySerializer::DeserializeRecord<Chapter>(f.file);
    if (!c || c->states.size() != 200) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(c.get());
  }
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_BuildBaseline(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    auto c = CopyChapter(f.chapter);
    if (c->states.size() != 200 || c->states.back().commands.size() != 100) state.SkipWithError("copy failed");
    benchmark::DoNotOptimize(c.get());
  }
}
BENCHMARK(BM_BuildBaseline)->Unit(benchmark::kMillisecond);

void BM_DeflateBaseline(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) {
    auto out = data::BinarySerializer::CompressDeflate(f.payload);
    benchmark::DoNotOptimize(out->data());
  }
}
BENCHMARK(BM_DeflateBaseline)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
  const Fixture& f = Data();
  data::WriteOptions o;
  o.compression = data::Compression::Deflate;
  for (auto _ : state) {
    auto out = data::BinarySerializer::Serialize(f.chapter, o);
    benchmark::DoNotOptimize(out.value().data());
  }
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  const Fixture& f = Data();
  std::printf("chapter: 20000 commands, payload %zu bytes, deflated %zu bytes\n", f.payload.size(), f.file.size());
  kestrova::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // By name, whatever options follow it ("/repeats:7"); 0 when it did not run.
  std::map<std::string, double> t, cpu;
  for (const char* name : {"BM_InflateBaseline", "BM_Decode", "BM_BuildBaseline", "BM_DeflateBaseline", "BM_Encode"}) {
    const std::string n(name);
    for (const auto& [key, time] : reporter.times) {
      if (key == n || key.compare(0, n.size() + 1, n + "/") == 0) {
        t[n] = time;
        cpu[n] = reporter.cpuTimes[key];
      }
    }
  }
  if (t.count("BM_Decode") && t.count("BM_InflateBaseline")) {
    std::printf("decode / inflate ratio: %.2f (goal <= 1.5); by CPU time %.2f\n",
                t["BM_Decode"] / t["BM_InflateBaseline"], cpu["BM_Decode"] / cpu["BM_InflateBaseline"]);
    if (t.count("BM_BuildBaseline")) {
      const double floor = t["BM_InflateBaseline"] + t["BM_BuildBaseline"];
      const double cpuFloor = cpu["BM_InflateBaseline"] + cpu["BM_BuildBaseline"];
      std::printf("least possible decode / inflate (inflate + build records): %.2f\n", floor / t["BM_InflateBaseline"]);
      std::printf("decode / (inflate + build records) ratio: %.2f; by CPU time %.2f\n", t["BM_Decode"] / floor,
                  cpu["BM_Decode"] / cpuFloor);
    }
  }
  if (t.count("BM_Encode") && t.count("BM_DeflateBaseline")) {
    std::printf("encode / deflate ratio: %.2f; by CPU time %.2f\n", t["BM_Encode"] / t["BM_DeflateBaseline"],
                cpu["BM_Encode"] / cpu["BM_DeflateBaseline"]);
  }
  benchmark::Shutdown();
  return 0;
}
