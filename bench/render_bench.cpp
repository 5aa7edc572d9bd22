// Rendering above the hosts: composing the frame the machine shows and finding what changed
// since the frame last sent.
#include <benchmark/benchmark.h>

#include <numeric>

#include "bench/scene.hpp"
#include "console/screen.hpp"
#include "pc/machine/display.hpp"

namespace {

using qw::bench::kListRows;
using qw::bench::kListTop;
using qw::pc::DisplayBuffer;

std::size_t ChangedCells(const std::vector<qw::pc::Damage>& damage) {
    return std::accumulate(damage.begin(), damage.end(), std::size_t{0},
                           [](std::size_t sum, const auto& run) {
                               return sum + static_cast<std::size_t>(run.last - run.first + 1);
                           });
}

std::size_t SendFrame(DisplayBuffer& buffer) {
    auto frame = DisplayBuffer::Compose(qw::pc::TheMachine());
    auto damage = buffer.Diff(frame);
    buffer.Commit(frame);
    benchmark::DoNotOptimize(damage.data());
    return ChangedCells(damage);
}

// The highlight moves down one row, as a Down arrow does: two rows recoloured, then the frame.
void BM_HighlightMoveFrame(benchmark::State& state) {
    qw::bench::InstallScene();
    DisplayBuffer buffer;
    SendFrame(buffer);
    const int right = qw::bench::kListLeft + qw::bench::kListTextWidth + 2;
    int row = kListTop + 1;
    std::size_t cells = 0;
    for (auto _ : state) {
        qw::ColourRegion(row, 2, row, right, qw::bench::kItemAttr);
        row = row == kListTop + kListRows ? kListTop + 1 : row + 1;
        qw::ColourRegion(row, 2, row, right, qw::bench::kBarAttr);
        cells += SendFrame(buffer);
    }
    state.counters["cells/frame"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HighlightMoveFrame);

// A wait with nothing new on the screen: the frame is composed and found unchanged.
void BM_UnchangedFrame(benchmark::State& state) {
    qw::bench::InstallScene();
    DisplayBuffer buffer;
    SendFrame(buffer);
    std::size_t cells = 0;
    for (auto _ : state) cells += SendFrame(buffer);
    state.counters["cells/frame"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UnchangedFrame);

// After a resize or a screen handed back by a command: every cell goes out again.
void BM_FullRedrawFrame(benchmark::State& state) {
    qw::bench::InstallScene();
    DisplayBuffer buffer;
    std::size_t cells = 0;
    for (auto _ : state) {
        buffer.Invalidate();
        cells += SendFrame(buffer);
    }
    state.counters["cells/frame"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRedrawFrame);

}  // namespace

BENCHMARK_MAIN();
