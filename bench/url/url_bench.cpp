// Throughput of url::parse over the URL corpus of the differential test,
// and, in the same run, of node's URL over the same corpus; prints both in
// nanoseconds per input and their ratio (ours / node's). Needs `node`.
//
// As with `new URL(input, base)`, an input with a base parses that base too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

struct Entry {
  std::string input;
  std::optional<std::string> base;
};

struct PipeCloser {
  void operator()(FILE* pipe) const { pclose(pipe); }
};

// Runs a shell command and gives its standard output, or nothing when it
// cannot be started or exits with a failure.
std::optional<std::string> output_of(const std::string& command) {
  std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  if (!pipe) return std::nullopt;
  std::string output;
  char chunk[4096];
  while (const std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe.get())) {
    output.append(chunk, read);
  }
  if (pclose(pipe.release()) != 0) return std::nullopt;
  return output;
}

std::vector<Entry> load_corpus() {
  const auto lines = output_of("node '" TOLVA_SOURCE_DIR "/tests/url/corpus.mjs'");
  std::vector<Entry> entries;
  if (!lines) return entries;
  std::size_t start = 0;
  while (start < lines->size()) {
    std::size_t end = lines->find('\n', start);
    if (end == std::string::npos) end = lines->size();
    const auto entry = nlohmann::json::parse(lines->substr(start, end - start), nullptr, false);
    start = end + 1;
    if (!entry.is_object()) continue;
    Entry loaded{entry.at("input").get<std::string>(), std::nullopt};
    if (entry.at("base").is_string()) loaded.base = entry.at("base").get<std::string>();
    entries.push_back(std::move(loaded));
  }
  return entries;
}

const std::vector<Entry>& corpus() {
  static const std::vector<Entry> entries = load_corpus();
  return entries;
}

void BM_ParseCorpus(benchmark::State& state) {
  for (auto _ : state) {
    for (const Entry& entry : corpus()) {
      if (entry.base) {
        const std::optional<url::Url> base = url::parse(*entry.base);
        std::optional<url::Url> parsed = url::parse(entry.input, base ? &*base : nullptr);
        benchmark::DoNotOptimize(parsed);
      } else {
        std::optional<url::Url> parsed = url::parse(entry.input);
        benchmark::DoNotOptimize(parsed);
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus().size()));
}
// The machine may be busy with other work; the median of several
// repetitions is steadier than one long run.
BENCHMARK(BM_ParseCorpus)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Prints as usual and keeps the median time per corpus pass of our parser.
class CapturingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
          !run.error_occurred) {
        seconds_per_pass_ =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::optional<double> nanoseconds_per_pass() const {
    if (seconds_per_pass_ <= 0) return std::nullopt;
    return seconds_per_pass_ * 1e9;
  }

 private:
  double seconds_per_pass_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (corpus().empty()) {
    std::cerr << "url_bench: could not generate the corpus (is node on PATH?)\n";
    return 1;
  }
  CapturingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto ours_per_pass = reporter.nanoseconds_per_pass();
  const auto node_output = output_of("node '" TOLVA_SOURCE_DIR "/bench/url/node_url.mjs'");
  const auto node =
      node_output ? nlohmann::json::parse(*node_output, nullptr, false) : nlohmann::json();
  if (!ours_per_pass || !node.is_object() || !node.contains("ns_per_url")) {
    std::cerr << "url_bench: no comparison with node (is node on PATH?)\n";
    return 1;
  }
  const double ours = *ours_per_pass / static_cast<double>(corpus().size());
  const double theirs = node.at("ns_per_url").get<double>();
  std::cout << std::fixed << std::setprecision(1) << "corpus: " << corpus().size()
            << " inputs\nurl::parse: " << ours << " ns per input\nnode's URL: " << theirs
            << " ns per input\n"
            << std::setprecision(3) << "ratio (ours / node's): " << ours / theirs << std::endl;
  return 0;
}
