// The rectangle routines the list window lives on: printing its slice of the items, and
// saving and restoring the cells under a window.
#include <benchmark/benchmark.h>

#include <span>

#include "bench/scene.hpp"
#include "console/screen.hpp"
#include "console/windows.hpp"

namespace {

// One scroll of the list: the visible slice printed over the coloured rows.
void BM_PrintArrayWindow(benchmark::State& state) {
    qw::bench::InstallScene();
    const auto items = qw::bench::UserItems(100);
    const std::span<const std::string> all(items);
    std::size_t top = 0;
    for (auto _ : state) {
        qw::Locate(qw::bench::kListTop + 1, qw::bench::kListLeft + 2);
        qw::PrintArrayWindow(all.subspan(top), qw::bench::kListRows, 1, qw::bench::kListTextWidth,
                             qw::KeepAttribute, qw::ActivePage);
        top = top + qw::bench::kListRows >= items.size() ? 0 : top + 1;
    }
    state.SetItemsProcessed(state.iterations() * qw::bench::kListRows);
}
BENCHMARK(BM_PrintArrayWindow);

// A pop-up opening and closing: the cells under it saved, then put back.
void BM_SaveRestoreRegion(benchmark::State& state) {
    qw::bench::InstallScene();
    const int rows = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    qw::CellBuffer saved;
    for (auto _ : state) {
        qw::SaveRegion(1, 1, rows, columns, saved);
        qw::RestoreRegion(1, 1, rows, columns, saved);
        benchmark::DoNotOptimize(saved.data());
    }
    state.SetItemsProcessed(state.iterations() * rows * columns);
}
// The list window with its shadow, the calculator, and the whole screen.
BENCHMARK(BM_SaveRestoreRegion)->Args({22, 17})->Args({19, 30})->Args({25, 80});

}  // namespace

BENCHMARK_MAIN();
