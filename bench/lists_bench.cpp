// One highlight move in the list window, over lists of growing length: the time and the
// cells that change should not grow with the list. Most moves scroll the list.
#include <benchmark/benchmark.h>

#include <numeric>

#include "bench/scene.hpp"
#include "console/colour_scheme.hpp"
#include "console/screen.hpp"
#include "lists/VERTMENU.hpp"
#include "pc/machine/display.hpp"
#include "pc/machine/keys.hpp"

namespace {

using qw::pc::DisplayBuffer;

std::size_t SendFrame(DisplayBuffer& buffer) {
    auto frame = DisplayBuffer::Compose(qw::pc::TheMachine());
    auto damage = buffer.Diff(frame);
    buffer.Commit(frame);
    return std::accumulate(damage.begin(), damage.end(), std::size_t{0},
                           [](std::size_t sum, const auto& run) {
                               return sum + static_cast<std::size_t>(run.last - run.first + 1);
                           });
}

void BM_VertMenuDown(benchmark::State& state) {
    qw::bench::InstallScene();
    const qw::ColourScheme scheme{7, qw::bench::kBoxAttr, qw::bench::kItemAttr, qw::bench::kBarAttr,
                                  qw::bench::kScreenAttr};
    std::vector<std::string> items{""};  // element 0 unused
    for (auto& item : qw::bench::UserItems(static_cast<int>(state.range(0)))) items.push_back(item);
    int current = 1, lastRow = 0, mode = 1;
    std::string key;
    qw::Locate(qw::bench::kListTop, qw::bench::kListLeft);
    auto& machine = qw::pc::TheMachine();
    // Opening polls once too: give it a key so the headless machine never waits.
    machine.PushKey(qw::pc::keys::Home);
    qw::VERTMENU(items, current, qw::bench::kListTextWidth, lastRow, key, mode, scheme);
    DisplayBuffer buffer;
    SendFrame(buffer);
    std::size_t cells = 0;
    const int last = static_cast<int>(items.size()) - 1;
    bool down = true;
    for (auto _ : state) {
        // A scrolling list stops at its ends: down to the last item, then up to the first.
        if (current == last) down = false;
        if (current == 1) down = true;
        machine.PushKey(down ? qw::pc::keys::Down : qw::pc::keys::Up);
        mode = 3;
        qw::VERTMENU(items, current, qw::bench::kListTextWidth, lastRow, key, mode, scheme);
        cells += SendFrame(buffer);
    }
    state.counters["cells/move"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kAvgIterations);
    mode = 5;
    qw::VERTMENU(items, current, qw::bench::kListTextWidth, lastRow, key, mode, scheme);
}
BENCHMARK(BM_VertMenuDown)->Arg(10)->Arg(100)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
