/*
 * Turns the samples of measured programs into printed tables with PASS or FAIL. PrintTable sets
 * two peers beside our own programs: Rows pairs each label with a function that picks one Samples
 * out of a subject, Cell prints its median, and Verdict holds it to the row's Target. PrintVaried
 * does the like for lists of varied names, with measures of its own. Summarise condenses raw key
 * responses into medians of the kind a growth row carries. A missing figure travels as an empty
 * Samples or a negative number, and prints as a dash.
 */
#include "bench/figures.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iomanip>
#include <ostream>

namespace qw::bench {

// Measured with the program as it was before its blanks went out as erase operations.
const std::vector<ScreenLimit> kScreenLimits{
    {"main screen", 157}, {"help (F1)", 2418}, {"calculator (F3)", 632}, {"calendar (F5)", 682}};

namespace {

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A subject without a name is the placeholder PrintTable uses for an absent peer; one with a
// failure may hold only part of its samples. Neither is shown or judged.
bool Present(const SubjectFigures& subject) {
    return !subject.name.empty() && subject.failure.empty();
}

// What a row's figure is held to: a ratio to the better peer, or a most it may reach.
struct Target {
    enum class Kind { None, Ratio, AtMost } kind = Kind::None;
    // Read only when kind is Ratio or AtMost. It is inclusive: a figure equal to it passes.
    double limit = 0;
};

struct Row {
    std::string label;
    // Returns a reference into the subject it is given, so the result must not be kept longer than
    // that subject.
    std::function<const Samples&(const SubjectFigures&)> of;
    int decimals;
    Target target;
};

Target Ratio(double limit) {
    return {Target::Kind::Ratio, limit};
}
Target AtMost(double limit) {
    return {Target::Kind::AtMost, limit};
}

std::vector<Row> Rows() {
    using S = SubjectFigures;
    // Turns a pointer to a member into the function a Row needs. The return type is spelled out
    // because a deduced one would copy the Samples and leave the caller a reference to a
    // temporary.
    auto field = [](Samples S::*member) {
        return [member](const S& s) -> const Samples& { return s.*member; };
    };
    std::vector<Row> rows{
        {"list's first frame: bytes", field(&S::listFrameBytes), 0, Ratio(0.6)},
        {"first frame: exec to last byte ms", field(&S::firstFrameMs), 2, Ratio(0.75)},
        {"first frame: bytes", field(&S::firstFrameBytes), 0, {}},
        {"ready for keys (ms)", field(&S::readyMs), 1, {}},
        {"Down: bytes (median)", field(&S::downBytes), 0, Ratio(0.5)},
        {"  within the page (1-10)", field(&S::downInPage), 0, AtMost(63)},
        {"  scrolling (31-50)", field(&S::downScrolling), 0, AtMost(81)},
        {"Down: first byte (ms)", field(&S::downFirstMs), 2, {}},
        {"Down: last byte (ms)", field(&S::downLastMs), 2, {}},
        {"mark: bytes (median)", field(&S::markBytes), 0, AtMost(3)},
        {"mark: first byte (ms)", field(&S::markFirstMs), 2, {}},
        {"mark: last byte (ms)", field(&S::markLastMs), 2, {}},
        {"system calls per Down", field(&S::syscallsPerKey), 1, AtMost(3)},
        {"idle at list: CPU (% core)", field(&S::idleCpu), 3, AtMost(0.099)},
        {"idle at list: wake-ups/s", field(&S::idleWakeups), 1, AtMost(0)},
        {"peak RSS (KiB)", field(&S::peakRssKb), 0, Ratio(0.9)},
        {"start-up pause: wake-ups", field(&S::pauseWakeups), 1, AtMost(2)},
    };
    // The other screens are kept in a map by name, not as members, so their rows are made here,
    // one for each limit. The name must equal the key in screenBytes, or the row shows dashes.
    for (const auto& screen : kScreenLimits) {
        std::string name = screen.name;
        rows.push_back({name + ": bytes",
                        [name](const S& s) -> const Samples& {
                            // Static, so that the reference returned for a screen nobody measured
                            // stays good after the call. Callers see it as an empty Samples.
                            static const Samples none;
                            auto found = s.screenBytes.find(name);
                            return found == s.screenBytes.end() ? none : found->second;
                        },
                        0, screen.bytes > 0 ? AtMost(screen.bytes) : Target{}});
    }
    return rows;
}

std::string Cell(const SubjectFigures& subject, const Row& row) {
    if (!Present(subject)) return "-";
    const Samples& samples = row.of(subject);
    if (samples.Empty()) return "-";
    std::string text = Fixed(samples.Mid(), row.decimals);
    // The spread is added only when several runs differ. Values 1, 2, 3, 4, 5 with no decimals
    // print as "3 ±1", while a single run prints its value alone.
    if (samples.values.size() > 1 && samples.Spread() > 0)
        text += " ±" + Fixed(samples.Spread(), row.decimals);
    return text;
}

double RatioOf(const Row& row, const SubjectFigures& ours, const SubjectFigures& a,
               const SubjectFigures& b) {
    // All three must be there: with one peer missing, the other cannot be called the better one,
    // so there is no ratio at all.
    if (!Present(ours) || !Present(a) || !Present(b)) return -1;
    const Samples &q = row.of(ours), &pa = row.of(a), &pb = row.of(b);
    if (q.Empty() || pa.Empty() || pb.Empty()) return -1;
    return RatioToBetter(q.Mid(), pa.Mid(), pb.Mid());
}

// PASS when every one of our programs that has the figure meets the target.
std::string Verdict(const Row& row, const std::vector<SubjectFigures>& ours,
                    const SubjectFigures& a, const SubjectFigures& b) {
    if (row.target.kind == Target::Kind::None) return "";
    bool any = false;
    for (const auto& subject : ours) {
        // A subject without the figure neither passes nor fails the row; the others decide it.
        if (!Present(subject) || row.of(subject).Empty()) continue;
        double value = row.target.kind == Target::Kind::Ratio ? RatioOf(row, subject, a, b)
                                                              : row.of(subject).Mid();
        // RatioOf gives a negative value when there is no ratio. Without this line that value
        // would lie below every limit and count as a pass.
        if (value < 0) continue;
        any = true;
        // The small allowance keeps a rounding error in the division from failing a figure that
        // sits exactly on its limit. One subject over it fails the row, whatever the others do.
        if (value > row.target.limit + 1e-9) return "FAIL";
    }
    // A dash means nothing could be judged, which is kept apart from a pass.
    return any ? "PASS" : "-";
}

std::string TargetText(const Target& target) {
    switch (target.kind) {
        case Target::Kind::Ratio:
            return "x <= " + Fixed(target.limit, 2);
        case Target::Kind::AtMost:
            // Limits under 1 get two decimals, the others none: 63 prints as "<= 63" and 0.099 as
            // "<= 0.10". The text is rounded, but Verdict compares with the limit itself.
            return "<= " + Fixed(target.limit, target.limit < 1 ? 2 : 0);
        default:
            return "";
    }
}

void PrintSideBySide(std::ostream& out, const SubjectFigures& a, const SubjectFigures& b,
                     const std::vector<SubjectFigures>& ours) {
    out << std::left << std::setw(34) << "side by side (median ±q)" << std::right;
    for (const auto* s : {&a, &b}) out << std::setw(14) << s->name;
    for (const auto& s : ours) out << std::setw(14) << s.name;
    // The heading is the name's first letter, so "Quillwire" gives "Q/best"; the column holds
    // RatioOf, our median over the smaller peer median.
    for (const auto& s : ours) out << std::setw(9) << (s.name.substr(0, 1) + "/best");
    out << std::setw(12) << "target" << std::setw(8) << "verdict"
        << "\n";
    // The earlier build keeps its columns but is taken out of the list Verdict sees, so its
    // figures cannot fail a row.
    std::vector<SubjectFigures> judged;
    for (const auto& s : ours)
        if (s.name != kEarlierBuild) judged.push_back(s);
    for (const auto& row : Rows()) {
        out << std::left << std::setw(34) << row.label << std::right << std::setw(14)
            << Cell(a, row) << std::setw(14) << Cell(b, row);
        for (const auto& s : ours) out << std::setw(14) << Cell(s, row);
        for (const auto& s : ours) {
            double ratio = RatioOf(row, s, a, b);
            out << std::setw(9) << (ratio < 0 ? "-" : Fixed(ratio, 2));
        }
        out << std::setw(12) << TargetText(row.target) << std::setw(8) << Verdict(row, judged, a, b)
            << "\n";
    }
}

void PrintFailures(std::ostream& out, const std::vector<const SubjectFigures*>& subjects) {
    for (const auto* subject : subjects)
        if (!subject->name.empty() && !subject->failure.empty())
            out << "  " << subject->name << " did not finish: " << subject->failure << "\n";
}

void PrintIdle(std::ostream& out, const SubjectFigures& q) {
    out << "\n"
        << std::left << std::setw(30) << q.name + " idle, per place" << std::right << std::setw(12)
        << "CPU % core" << std::setw(12) << "wake-ups/s" << std::setw(10) << "bytes"
        << std::setw(10) << "verdict"
        << "   (< 0.1 % and 0 wake-ups)\n";
    for (const auto& idle : q.idle) {
        out << std::left << std::setw(30) << idle.place << std::right;
        // A place that could not be sampled fails here, unlike in the main table, where a missing
        // figure is a dash.
        if (!idle.figures.ok) {
            out << std::setw(12) << "-" << std::setw(12) << "-" << std::setw(10) << "-"
                << std::setw(10) << "FAIL"
                << "\n";
            continue;
        }
        out << std::setw(12) << Fixed(idle.figures.cpuPercent, 3) << std::setw(12)
            << Fixed(idle.figures.wakeupsPerSecond, 1) << std::setw(10) << idle.bytes
            << std::setw(10) << (IdleQuiet(idle.figures) ? "PASS" : "FAIL") << "\n";
    }
}

// The growth of the whole program, each build held to its own row of 100 entries: the list
// within the one-second wait and 20 ms, moves that cost what they cost at 100, and the peak
// memory.
void PrintGrowthTargets(std::ostream& out, const std::vector<GrowthRow>& growth) {
    // The one-second wait is part of listMs, so only 20 ms are left for the list itself: 1020
    // passes and 1021 fails.
    constexpr double kListTargetMs = 1000 + 20;
    for (const auto& row : growth) {
        // listMs starts at -1 and stays negative on rows that did not time the list, such as the
        // table alone. Those have no targets here.
        if (row.listMs < 0 || !row.failure.empty()) continue;
        // The comparison row has the same how, 100 entries and a finished run. It stays null when
        // there is none, and then only the list time is judged.
        const GrowthRow* base = nullptr;
        for (const auto& other : growth)
            if (other.how == row.how && other.entries == 100 && other.listMs >= 0 &&
                other.failure.empty())
                base = &other;
        out << "  " << row.how << ", " << row.entries
            << " entries: list within the 1 s wait + 20 ms: "
            << (row.listMs <= kListTargetMs ? "PASS" : "FAIL");
        // The row of 100 entries is its own base, and comparing it with itself would say nothing.
        if (base != nullptr && &row != base) {
            const bool bytes = row.down.bytes <= base->down.bytes;
            // The fixed half millisecond keeps very short times from failing on noise: with 2 ms
            // at 100 entries, up to 3.5 ms passes; with 0.2 ms, up to 0.8.
            const bool time = row.down.lastMs <= 1.5 * base->down.lastMs + 0.5;
            const double memory =
                static_cast<double>(row.peakRssKb) / static_cast<double>(base->peakRssKb);
            out << "; bytes per Down <= at 100: " << (bytes ? "PASS" : "FAIL")
                << "; Down's last byte <= 1.5x at 100 (+0.5 ms): " << (time ? "PASS" : "FAIL")
                << "; peak memory " << Fixed(memory, 2) << "x at 100";
            // The memory ratio is printed for every compared size but judged only at 10000
            // entries.
            if (row.entries == 10000) out << " (<= 1.5): " << (memory <= 1.5 ? "PASS" : "FAIL");
        }
        out << "\n";
    }
}

void PrintGrowth(std::ostream& out, const std::vector<GrowthRow>& growth) {
    if (growth.empty()) return;
    out << "\n"
        << std::left << std::setw(40) << "growth of a highlight move" << std::right << std::setw(9)
        << "entries" << std::setw(12) << "bytes/Down" << std::setw(11) << "first ms"
        << std::setw(10) << "last ms" << std::setw(10) << "list ms" << std::setw(8) << "+-"
        << std::setw(11) << "peak KiB" << std::setw(8) << "rounds"
        << "\n";
    for (const auto& row : growth) {
        out << std::left << std::setw(40) << row.how << std::right << std::setw(9) << row.entries;
        // A failed row keeps its label and size and shows the reason in place of its figures.
        if (!row.failure.empty()) {
            out << "   did not finish: " << row.failure << "\n";
            continue;
        }
        out << std::setw(12) << Fixed(row.down.bytes, 0) << std::setw(11)
            << Fixed(row.down.firstMs, 2) << std::setw(10) << Fixed(row.down.lastMs, 2);
        // Rows with no list time end after the three columns for the key press.
        if (row.listMs >= 0)
            out << std::setw(10) << Fixed(row.listMs, 1) << std::setw(8) << Fixed(row.listSpread, 1)
                << std::setw(11) << row.peakRssKb << std::setw(8) << row.rounds;
        out << "\n";
    }
    out << "  (the program's rows: medians of their rounds, taken in turn with every size; +-: "
           "half\n"
           "  the spread between the quartiles of list ms)\n";
    PrintGrowthTargets(out, growth);
}

// Takes its own copy to sort and interpolates between neighbours. For 1, 2, 3, 4 and q 0.25 the
// position is 0.75, which gives 1.75. The values must not be empty, since size() - 1 would wrap
// round; Spread sees to that.
double Quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    double at = q * static_cast<double>(values.size() - 1);
    auto low = static_cast<std::size_t>(at);
    // At q = 1 the position is the last value, and one further would be past the end.
    std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

}  // namespace

namespace {

// The varied lists' rows: what each is held to against each peer (a ratio, or a most in
// bytes), and whether it must also be no worse than the earlier build.
struct VariedMeasure {
    const char* label;
    // A pointer to a member, so that one measure reads the same figure from our row, a peer's or
    // the earlier build's.
    Samples VariedRow::*of;
    Target target;
    bool heldToEarlier;
};

const std::vector<VariedMeasure>& VariedMeasures() {
    static const std::vector<VariedMeasure> measures{
        {"list's first frame: bytes", &VariedRow::listFrameBytes, Ratio(0.6), true},
        {"first PgDn: bytes", &VariedRow::firstPageDown, Ratio(1.0), false},
        {"Down within the page (1-10)", &VariedRow::downInPage, Ratio(0.5), true},
        {"Down scrolling (31-50)", &VariedRow::downScrolling, Ratio(0.5), false},
        {"mark: bytes", &VariedRow::markBytes, AtMost(3), true},
    };
    return measures;
}

// Null stands for a row that is absent as well as for one that failed, so callers need a single
// check.
const VariedRow* FindVaried(const std::vector<VariedRow>& rows, const std::string& name,
                            int entries) {
    for (const auto& row : rows)
        if (row.name == name && row.entries == entries && row.failure.empty()) return &row;
    return nullptr;
}

// "0.45 PASS": ours against one peer (or the earlier build) under a target.
std::string VariedVerdict(const Samples& ours, const VariedRow* other, const VariedMeasure& m,
                          const Target& target) {
    if (ours.Empty()) return "-";
    // This kind needs no peer, so it comes before the check for one: a median of 3 against a most
    // of 3 gives "3 PASS" even when the other row is null.
    if (target.kind == Target::Kind::AtMost)
        return Fixed(ours.Mid(), 0) + (ours.Mid() <= target.limit + 1e-9 ? " PASS" : " FAIL");
    if (other == nullptr || (other->*m.of).Empty()) return "-";
    const double theirs = (other->*m.of).Mid();
    // With 0 on the other side there is no ratio to take. Two zeros count as equal, 1.00; anything
    // above zero becomes 99.00, which is over every ratio used here and so fails.
    const double ratio = theirs <= 0 ? (ours.Mid() <= 0 ? 1.0 : 99.0) : ours.Mid() / theirs;
    return Fixed(ratio, 2) + (ratio <= target.limit + 1e-9 ? " PASS" : " FAIL");
}

void PrintVariedSize(std::ostream& out, const std::vector<VariedRow>& rows, int entries) {
    std::vector<const VariedRow*> subjects;
    for (const auto& row : rows)
        if (row.entries == entries) subjects.push_back(&row);
    out << "\n"
        << std::left << std::setw(30) << ("varied names, " + std::to_string(entries)) << std::right;
    for (const auto* s : subjects) out << std::setw(15) << s->name;
    out << std::setw(10) << "target"
        << "\n";
    for (const auto& m : VariedMeasures()) {
        out << std::left << std::setw(30) << m.label << std::right;
        for (const auto* s : subjects) {
            const Samples& v = (*s).*m.of;
            out << std::setw(15) << (!s->failure.empty() || v.Empty() ? "-" : Fixed(v.Mid(), 0));
        }
        out << std::setw(10) << TargetText(m.target) << "\n";
    }
    // These names, and those of the peers and the earlier build below, must match VariedRow::name
    // exactly. A row not found or failed is passed over here; PrintVaried names the failures at
    // the end.
    for (const char* ours : {"Quillwire", "list alone"}) {
        const VariedRow* q = FindVaried(rows, ours, entries);
        if (q == nullptr) continue;
        for (const auto& m : VariedMeasures()) {
            out << "  " << std::left << std::setw(11) << ours << std::setw(30) << m.label
                << std::right;
            for (const char* peer : {"dialog", "whiptail"})
                out << "  " << peer << " "
                    << VariedVerdict((*q).*m.of, FindVaried(rows, peer, entries), m, m.target);
            if (m.heldToEarlier && std::string(ours) == "Quillwire") {
                const VariedRow* earlier = FindVaried(rows, "earlier build", entries);
                if (earlier != nullptr)
                    out << "  earlier build (x <= 1.00) "
                        << VariedVerdict((*q).*m.of, earlier, m, Ratio(1.0));
            }
            out << "\n";
        }
    }
}

}  // namespace

void PrintVaried(std::ostream& out, const std::vector<VariedRow>& rows) {
    // Sizes are kept in the order they first appear, and each gets one table however many subjects
    // ran at it.
    std::vector<int> sizes;
    for (const auto& row : rows)
        if (std::find(sizes.begin(), sizes.end(), row.entries) == sizes.end())
            sizes.push_back(row.entries);
    out << "\nOn lists of varied login names (medians over the presses; ratios to each peer, "
           "PASS or FAIL\nagainst the target; mark is held to its bytes):\n";
    for (int entries : sizes) PrintVariedSize(out, rows, entries);
    for (const auto& row : rows)
        if (!row.failure.empty())
            out << "  " << row.name << " at " << row.entries << " did not finish: " << row.failure
                << "\n";
}

double Samples::Spread() const {
    // One value has no spread, and Quantile cannot take an empty list.
    if (values.size() < 2) return 0;
    return (Quantile(values, 0.75) - Quantile(values, 0.25)) / 2;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto middle = values.size() / 2;
    // An even count has two middle values, and their mean is taken: 1, 2, 3, 4 gives 2.5.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

KeyFigures Summarise(const std::vector<Response>& responses) {
    KeyFigures figures;
    std::vector<double> bytes, first, last;
    for (const auto& response : responses) {
        bytes.push_back(static_cast<double>(response.bytes));
        // A press that drew nothing still pulls the byte median down, but it has no times: its
        // firstMs and lastMs would drag the latencies down. If every press was silent, both
        // latencies come out as Median's 0.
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
    // Nothing can be divided by a peer at zero. If ours is zero too, the two are level at 1.0;
    // otherwise the ratio counts as missing, not as a failure.
    if (better <= 0) return quillwire <= 0 ? 1.0 : -1;
    return quillwire / better;
}

bool WithinOneWakeupPerTick(const IdleFigures& idle) {
    // The count may catch the tick that was under way when the watch began.
    return idle.ok && static_cast<double>(idle.wakeups) <= idle.seconds / kClockTick + 1;
}

bool IdleQuiet(const IdleFigures& idle) {
    // The CPU bound is strict, so exactly 0.1 is not quiet, and a failed sample never is, though
    // its counts may be 0.
    return idle.ok && idle.cpuPercent < 0.1 && idle.wakeups == 0;
}

void PrintTable(std::ostream& out, const std::vector<SubjectFigures>& peers,
                const std::vector<SubjectFigures>& ours, const std::vector<GrowthRow>& growth) {
    // Static, because a and b may refer to it all through the call. It has no name, so Present
    // rejects it and each of its cells is a dash.
    static const SubjectFigures none;
    const SubjectFigures& a = peers.size() > 0 ? peers[0] : none;
    const SubjectFigures& b = peers.size() > 1 ? peers[1] : none;
    PrintSideBySide(out, a, b, ours);
    std::vector<const SubjectFigures*> all{&a, &b};
    for (const auto& s : ours) all.push_back(&s);
    PrintFailures(out, all);
    for (const auto& s : ours)
        if (Present(s) && !s.idle.empty()) PrintIdle(out, s);
    PrintGrowth(out, growth);
}

}  // namespace qw::bench
