// Nanoseconds per call of `normalize` and of `Installations::owner` on a
// record of ten entries: owner parses every entry again on each call, and
// the main window asks it on every navigation and finished page load.
#include <benchmark/benchmark.h>

#include <string>

#include "installations/installations.h"

namespace {

Installations ten_entries() {
  Installations record;
  for (int i = 0; i < 9; ++i)
    record.list.push_back("https://tenant" + std::to_string(i) + ".tolva.example/app");
  record.list.push_back("https://tolva.example/firma/app");
  return record;
}

void BM_Normalize(benchmark::State& state) {
  for (auto _ : state) {
    auto normal = installations::normalize("  HTTPS://Tolva.Example:443/firma/app/?tenant=2#x ");
    benchmark::DoNotOptimize(normal);
  }
}
BENCHMARK(BM_Normalize);

// The page belongs to the last entry, so every entry is parsed and compared.
void BM_OwnerLastOfTen(benchmark::State& state) {
  const Installations record = ten_entries();
  const auto page = url::parse("https://tolva.example/firma/app/projekte/42?tab=plan");
  for (auto _ : state) benchmark::DoNotOptimize(record.owner(*page));
}
BENCHMARK(BM_OwnerLastOfTen);

void BM_OwnerNoneOfTen(benchmark::State& state) {
  const Installations record = ten_entries();
  const auto page = url::parse("https://elsewhere.example/");
  for (auto _ : state) benchmark::DoNotOptimize(record.owner(*page));
}
BENCHMARK(BM_OwnerNoneOfTen);

}  // namespace
