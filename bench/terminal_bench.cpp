// The terminal host's own share of a frame: ncursesw turning the changed runs into bytes for
// a real pseudo-terminal. The benchmark process takes the pty as its terminal; its report
// goes to standard error, which stays where it was.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/login_names.hpp"
#include "bench/scene.hpp"
#include "console/screen.hpp"
#include "console/windows.hpp"
#include "pc/machine/display.hpp"
#include "pc/terminal/internal/terminal_screen.hpp"
#include "pc/terminal/row_map.hpp"

namespace {

using qw::pc::DisplayBuffer;
using qw::pc::TerminalScreen;

// The far end of the terminal: reads and counts what the screen sends.
class PtyCounter {
  public:
    PtyCounter() {
        winsize size{};
        size.ws_row = qw::pc::kRows;
        size.ws_col = qw::pc::kColumns;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        reader_ = std::thread([this] { Read(); });
    }
    ~PtyCounter() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
    }
    bool Ok() const { return master_ >= 0; }
    void SetRows(int rows) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = qw::pc::kColumns;
        ioctl(master_, TIOCSWINSZ, &size);
    }
    // Bytes received once the terminal has had time to pass on everything written.
    long Settled() {
        long seen = -1;
        while (seen != bytes_.load()) {
            seen = bytes_.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen;
    }

  private:
    void Read() {
        char chunk[65536];
        while (!stop_) {
            pollfd pfd{master_, POLLIN, 0};
            if (poll(&pfd, 1, 100) <= 0) continue;
            ssize_t n = read(master_, chunk, sizeof chunk);
            if (n > 0) bytes_ += n;
        }
    }
    int master_ = -1, slave_ = -1;
    std::atomic<long> bytes_{0};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

PtyCounter* counter = nullptr;
TerminalScreen* screen = nullptr;
qw::pc::RowMap rows;

// The terminal made `height` rows high (the benchmark's argument), as the host shows it.
void TakeHeight(benchmark::State& state) {
    counter->SetRows(static_cast<int>(state.range(0)));
    screen->Resize();
    rows = qw::pc::RowMap{};
}

void Send(DisplayBuffer& buffer) {
    const auto shown = DisplayBuffer::Compose(qw::pc::TheMachine());
    rows.Follow(shown, screen->Rows());
    const auto frame = rows.Shown(shown);
    screen->Render(frame, buffer.Diff(frame));
    buffer.Commit(frame);
}

void ReportBytes(benchmark::State& state, long before) {
    state.counters["bytes/frame"] = benchmark::Counter(
        static_cast<double>(counter->Settled() - before), benchmark::Counter::kAvgIterations);
}

// A Down arrow on the list: the highlight bar moves one row.
void BM_TerminalHighlightMove(benchmark::State& state) {
    TakeHeight(state);
    qw::bench::InstallScene();
    DisplayBuffer buffer;
    Send(buffer);
    const int right = qw::bench::kListLeft + qw::bench::kListTextWidth + 2;
    int row = qw::bench::kListTop + 1;
    long before = counter->Settled();
    for (auto _ : state) {
        qw::ColourRegion(row, 2, row, right, qw::bench::kItemAttr);
        row = row == qw::bench::kListTop + qw::bench::kListRows ? qw::bench::kListTop + 1 : row + 1;
        qw::ColourRegion(row, 2, row, right, qw::bench::kBarAttr);
        Send(buffer);
    }
    ReportBytes(state, before);
}
BENCHMARK(BM_TerminalHighlightMove)->ArgName("rows")->Arg(25)->Arg(24);

// A Down arrow at the bottom of the list: its entries, varied login names, move up a row
// under the bar.
void BM_TerminalListScroll(benchmark::State& state) {
    TakeHeight(state);
    qw::bench::InstallScene();
    std::vector<std::string> items;
    for (const auto& name : qw::bench::VariedLoginNames(200)) {
        std::string field = name;
        field.resize(13, ' ');
        items.push_back(field + "\xB3 ");
    }
    DisplayBuffer buffer;
    Send(buffer);
    const int right = qw::bench::kListLeft + qw::bench::kListTextWidth + 3;
    const int last = qw::bench::kListTop + qw::bench::kListRows;
    std::size_t top = 0;
    long before = counter->Settled();
    for (auto _ : state) {
        top = (top + 1) % (items.size() - qw::bench::kListRows);
        qw::Locate(qw::bench::kListTop + 1, qw::bench::kListLeft + 2);
        qw::PrintArrayWindow(std::span(items).subspan(top), qw::bench::kListRows, 1,
                             qw::bench::kListTextWidth, qw::KeepAttribute, qw::ActivePage);
        qw::ColourRegion(last - 1, qw::bench::kListLeft + 1, last - 1, right - 1,
                         qw::bench::kItemAttr);
        qw::ColourRegion(last, qw::bench::kListLeft + 1, last, right - 1, qw::bench::kBarAttr);
        Send(buffer);
    }
    ReportBytes(state, before);
}
BENCHMARK(BM_TerminalListScroll)->ArgName("rows")->Arg(25)->Arg(24);

// The whole screen sent again, as after a resize or a command that wrote to the terminal.
void BM_TerminalFullRedraw(benchmark::State& state) {
    TakeHeight(state);
    qw::bench::InstallScene();
    DisplayBuffer buffer;
    Send(buffer);
    long before = counter->Settled();
    for (auto _ : state) {
        buffer.Invalidate();
        screen->RedrawAll();
        Send(buffer);
    }
    ReportBytes(state, before);
}
BENCHMARK(BM_TerminalFullRedraw)->ArgName("rows")->Arg(25)->Arg(24);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("TERM", "xterm-256color", 1);
    std::setlocale(LC_CTYPE, "C.UTF-8");
    PtyCounter pty;
    if (!pty.Ok()) {
        std::cerr << "terminal_bench: no pseudo-terminal\n";
        return 1;
    }
    std::string error;
    auto opened = TerminalScreen::Open(error);
    if (!opened) {
        std::cerr << "terminal_bench: " << error << "\n";
        return 1;
    }
    counter = &pty;
    screen = opened.get();
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    opened->Close();
    return 0;
}
