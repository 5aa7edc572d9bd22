// The figures of one measured program, the targets they are held to, and the printed table.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "bench/proc_stats.hpp"
#include "bench/pty_session.hpp"

namespace qw::bench {

double Median(std::vector<double> values);  // 0 for no values

// One figure over repeated runs: its median and how far the runs spread.
struct Samples {
    std::vector<double> values;
    void Add(double value) {
        if (value >= 0) values.push_back(value);
    }
    bool Empty() const { return values.empty(); }
    double Mid() const { return Median(values); }
    double Spread() const;  // half the distance between the quartiles
};

// Medians over a run of identical key presses.
struct KeyFigures {
    double bytes = 0;
    double firstMs = 0;
    double lastMs = 0;
    int presses = 0;
    int silent = 0;  // presses that drew nothing
};

KeyFigures Summarise(const std::vector<Response>& responses);

struct IdlePlace {
    std::string place;
    IdleFigures figures;
    std::size_t bytes = 0;  // written while idle
};

// Another build of the program, run in the same rounds to compare a change with; shown
// beside this build, never judged.
constexpr const char* kEarlierBuild = "earlier build";

struct SubjectFigures {
    std::string name;
    std::string failure;   // empty when every step went through
    Samples firstFrameMs;  // from exec to the first frame's last byte
    Samples firstFrameBytes;
    Samples listFrameBytes;  // the list's first frame
    Samples readyMs;         // until it takes keys: its list, or for Quillwire its server box
    Samples downBytes, downInPage, downScrolling, downFirstMs, downLastMs;
    Samples markBytes, markFirstMs, markLastMs;
    Samples syscallsPerKey;        // per Down arrow at the list
    Samples idleCpu, idleWakeups;  // idle at the list, per second
    Samples peakRssKb;
    std::map<std::string, Samples> screenBytes;  // the program's other full screens
    Samples pauseWakeups;                        // over the start-up pause
    std::vector<IdlePlace> idle;                 // every place the program waits for a key
};

struct GrowthRow {
    std::string how;  // "program" or the table alone
    int entries = 0;
    KeyFigures down;
    std::string failure;
    double listMs = -1;     // the program: from "s" to the list, its one-second wait included
    double listSpread = 0;  // half the distance between the quartiles of listMs
    int rounds = 0;         // the runs the medians are taken over
    long peakRssKb = 0;     // the program: VmHWM at the list, after the moves
    bool realList = false;  // the program's list came from the real userlist and records
};

// One subject on a list of varied login names at one size.
struct VariedRow {
    std::string name;
    int entries = 0;
    std::string failure;
    Samples listFrameBytes, firstPageDown, downInPage, downScrolling, markBytes;
};

// The varied lists' table: each of ours against each peer and against the earlier build
// where there is one, PASS or FAIL per target.
void PrintVaried(std::ostream& out, const std::vector<VariedRow>& rows);

// Quillwire over the better (smaller) of the two peers; negative when a figure is missing.
double RatioToBetter(double quillwire, double peerA, double peerB);

// The idle target: no measurable CPU (under 0.1 % of a core) and not one wake-up.
bool IdleQuiet(const IdleFigures& idle);
// While something timed is pending: at most one wake-up per clock tick of the PC.
bool WithinOneWakeupPerTick(const IdleFigures& idle);
constexpr double kClockTick = 0.0549254;

// The full screens whose bytes must not grow, and what they cost before the erase operations.
struct ScreenLimit {
    const char* name;
    double bytes;
};
extern const std::vector<ScreenLimit> kScreenLimits;

// peers: the two checklists; ours: the whole program and the pick list alone.
void PrintTable(std::ostream& out, const std::vector<SubjectFigures>& peers,
                const std::vector<SubjectFigures>& ours, const std::vector<GrowthRow>& growth);

}  // namespace qw::bench
