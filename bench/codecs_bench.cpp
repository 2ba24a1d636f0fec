// Storing and restoring the list, and saving and loading a file, at the
// largest size the classic program could handle and at a quarter of it.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "actions/settings_codec.h"
#include "bench_support.h"
#include "files/action_file_codec.h"

namespace tarvelin {
namespace {

std::string Copy(std::string_view text) { return std::string(text); }

void BM_SettingsEncodeDecode(benchmark::State& state) {
  const std::vector<Action> rows = RealisticRows(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const std::string value = EncodeActions(rows);
    std::vector<Action> decoded = DecodeActions(value);
    benchmark::DoNotOptimize(decoded.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SettingsEncodeDecode)->Arg(8192)->Arg(32766)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ActionFileWriteParse(benchmark::State& state) {
  const std::vector<Action> rows = RealisticRows(static_cast<std::size_t>(state.range(0)));
  // The code page conversion is a plain copy here: the system's own is
  // outside what this measures.
  const CodePageConversion conversion = Copy;
  for (auto _ : state) {
    const std::string bytes = EncodeActionFile(rows, conversion);
    ParsedActionFile parsed = ParseActionFile(bytes, conversion);
    benchmark::DoNotOptimize(parsed.rows.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ActionFileWriteParse)->Arg(8192)->Arg(32766)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace tarvelin
