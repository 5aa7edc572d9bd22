#include "bench/figures.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iomanip>
#include <ostream>

namespace qw::bench {
namespace {

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

bool Present(const SubjectFigures& subject) {
    return !subject.name.empty() && subject.failure.empty();
}

const IdlePlace* FindIdle(const SubjectFigures& subject, const std::string& place) {
    for (const auto& idle : subject.idle)
        if (idle.place == place) return &idle;
    return nullptr;
}

// The place where every program waits alike: its list.
constexpr const char* kListPlace = "pick list";

struct Row {
    std::string label;
    std::function<double(const SubjectFigures&)> value;
    int decimals;
    double ratioLimit;  // 0: no ratio target
};

// A figure of a run of presses; missing (-1) when no press was made.
std::function<double(const SubjectFigures&)> Of(KeyFigures SubjectFigures::*run,
                                                double KeyFigures::*figure) {
    return [run, figure](const SubjectFigures& s) {
        return (s.*run).presses == 0 ? -1.0 : (s.*run).*figure;
    };
}

std::vector<Row> Rows() {
    auto idleCpu = [](const SubjectFigures& s) {
        const auto* idle = FindIdle(s, kListPlace);
        return idle ? idle->figures.cpuPercent : -1;
    };
    auto idleWakeups = [](const SubjectFigures& s) {
        const auto* idle = FindIdle(s, kListPlace);
        return idle ? idle->figures.wakeupsPerSecond : -1;
    };
    return {
        {"first frame: last byte (ms)", [](auto& s) { return s.firstFrame.lastMs; }, 1, 1.0},
        {"first frame: bytes", [](auto& s) { return double(s.firstFrame.bytes); }, 0, 0},
        {"ready for keys (ms)", [](auto& s) { return s.readyMs; }, 1, 0},
        {"Down: bytes (median)", Of(&SubjectFigures::down, &KeyFigures::bytes), 0, 0.5},
        {"  within the page (1-10)", Of(&SubjectFigures::downInPage, &KeyFigures::bytes), 0, 0},
        {"  scrolling (31-50)", Of(&SubjectFigures::downScrolling, &KeyFigures::bytes), 0, 0},
        {"Down: first byte (ms)", Of(&SubjectFigures::down, &KeyFigures::firstMs), 2, 0},
        {"Down: last byte (ms)", Of(&SubjectFigures::down, &KeyFigures::lastMs), 2, 0},
        {"mark: bytes (median)", Of(&SubjectFigures::mark, &KeyFigures::bytes), 0, 1.0},
        {"mark: first byte (ms)", Of(&SubjectFigures::mark, &KeyFigures::firstMs), 2, 0},
        {"mark: last byte (ms)", Of(&SubjectFigures::mark, &KeyFigures::lastMs), 2, 0},
        {"idle at list: CPU (% core)", idleCpu, 3, 0},
        {"idle at list: wake-ups/s", idleWakeups, 1, 0},
        {"peak RSS (KiB)", [](auto& s) { return double(s.peakRssKb); }, 0, 1.5},
    };
}

std::string Cell(const SubjectFigures& subject, const Row& row) {
    if (!Present(subject)) return "-";
    double value = row.value(subject);
    return value < 0 ? "-" : Fixed(value, row.decimals);
}

void PrintFailures(std::ostream& out, const std::vector<SubjectFigures>& subjects) {
    for (const auto& subject : subjects)
        if (!subject.name.empty() && !subject.failure.empty())
            out << "  " << subject.name << " did not finish: " << subject.failure << "\n";
}

void PrintSideBySide(std::ostream& out, const SubjectFigures& a, const SubjectFigures& b,
                     const SubjectFigures& q) {
    out << std::left << std::setw(30) << "side by side" << std::right << std::setw(10) << a.name
        << std::setw(10) << b.name << std::setw(11) << "Quillwire" << std::setw(8) << "ratio"
        << std::setw(9) << "target" << std::setw(8) << "verdict"
        << "\n";
    for (const auto& row : Rows()) {
        out << std::left << std::setw(30) << row.label << std::right << std::setw(10)
            << Cell(a, row) << std::setw(10) << Cell(b, row) << std::setw(11) << Cell(q, row);
        double ratio = Present(a) && Present(b) && Present(q)
                           ? RatioToBetter(row.value(q), row.value(a), row.value(b))
                           : -1;
        out << std::setw(8) << (ratio < 0 ? "-" : Fixed(ratio, 2));
        if (row.ratioLimit > 0) {
            out << std::setw(9) << ("<= " + Fixed(row.ratioLimit, 1)) << std::setw(8)
                << (ratio < 0                 ? "-"
                    : ratio <= row.ratioLimit ? "PASS"
                                              : "FAIL");
        }
        out << "\n";
    }
}

void PrintIdle(std::ostream& out, const SubjectFigures& q) {
    out << "\n"
        << std::left << std::setw(30) << "Quillwire idle, per place" << std::right << std::setw(12)
        << "CPU % core" << std::setw(12) << "wake-ups/s" << std::setw(10) << "bytes"
        << std::setw(10) << "verdict"
        << "   (waiting for a key: < 0.1 % and 0 wake-ups;\n"
        << std::setw(84) << "timed: at most one wake-up per tick)\n";
    for (const auto& idle : q.idle) {
        out << std::left << std::setw(30) << idle.place << std::right;
        if (!idle.figures.ok) {
            out << std::setw(12) << "-" << std::setw(12) << "-" << std::setw(10) << "-"
                << std::setw(10) << "FAIL"
                << "\n";
            continue;
        }
        bool pass = idle.timed ? WithinOneWakeupPerTick(idle.figures) : IdleQuiet(idle.figures);
        out << std::setw(12) << Fixed(idle.figures.cpuPercent, 3) << std::setw(12)
            << Fixed(idle.figures.wakeupsPerSecond, 1) << std::setw(10) << idle.bytes
            << std::setw(10) << (pass ? "PASS" : "FAIL") << "\n";
    }
}

void PrintGrowth(std::ostream& out, const std::vector<GrowthRow>& growth) {
    if (growth.empty()) return;
    out << "\n"
        << std::left << std::setw(30) << "growth of a highlight move" << std::right << std::setw(9)
        << "entries" << std::setw(12) << "bytes/Down" << std::setw(11) << "first ms"
        << std::setw(10) << "last ms"
        << "\n";
    for (const auto& row : growth) {
        out << std::left << std::setw(30) << row.how << std::right << std::setw(9) << row.entries;
        if (!row.failure.empty()) {
            out << "   did not finish: " << row.failure << "\n";
            continue;
        }
        out << std::setw(12) << Fixed(row.down.bytes, 0) << std::setw(11)
            << Fixed(row.down.firstMs, 2) << std::setw(10) << Fixed(row.down.lastMs, 2) << "\n";
    }
}

}  // namespace

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

KeyFigures Summarise(const std::vector<Response>& responses) {
    KeyFigures figures;
    std::vector<double> bytes, first, last;
    for (const auto& response : responses) {
        bytes.push_back(static_cast<double>(response.bytes));
        if (response.bytes == 0) {
            ++figures.silent;
            continue;
        }
        first.push_back(response.firstMs);
        last.push_back(response.lastMs);
    }
    figures.presses = static_cast<int>(responses.size());
    figures.bytes = Median(bytes);
    figures.firstMs = Median(first);
    figures.lastMs = Median(last);
    return figures;
}

double RatioToBetter(double quillwire, double peerA, double peerB) {
    if (quillwire < 0 || peerA < 0 || peerB < 0) return -1;
    double better = std::min(peerA, peerB);
    if (better <= 0) return quillwire <= 0 ? 1.0 : -1;
    return quillwire / better;
}

bool WithinOneWakeupPerTick(const IdleFigures& idle) {
    // The count may catch the tick that was under way when the watch began.
    return idle.ok && static_cast<double>(idle.wakeups) <= idle.seconds / kClockTick + 1;
}

bool IdleQuiet(const IdleFigures& idle) {
    return idle.ok && idle.cpuPercent < 0.1 && idle.wakeups == 0;
}

void PrintTable(std::ostream& out, const std::vector<SubjectFigures>& peers,
                const SubjectFigures& quillwire, const std::vector<GrowthRow>& growth) {
    static const SubjectFigures none;
    const SubjectFigures& a = peers.size() > 0 ? peers[0] : none;
    const SubjectFigures& b = peers.size() > 1 ? peers[1] : none;
    PrintSideBySide(out, a, b, quillwire);
    PrintFailures(out, {a, b, quillwire});
    if (Present(quillwire)) PrintIdle(out, quillwire);
    PrintGrowth(out, growth);
}

}  // namespace qw::bench
