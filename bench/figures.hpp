// The figures of one measured program, the targets they are held to, and the printed table.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "bench/proc_stats.hpp"
#include "bench/pty_session.hpp"

namespace qw::bench {

double Median(std::vector<double> values);  // 0 for no values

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
    bool timed = false;     // a pause or other timed wait, not a plain wait for a key
};

struct SubjectFigures {
    std::string name;
    std::string failure;  // empty when every step went through
    Response firstFrame;  // medians over `starts` starts when those were timed
    int starts = 1;
    double readyMs = -1;  // until it takes keys: its list, or for Quillwire its server box
    KeyFigures down;
    KeyFigures downInPage;     // the first ten moves, on the first page
    KeyFigures downScrolling;  // the last twenty of fifty, each a scroll
    KeyFigures mark;
    std::vector<IdlePlace> idle;
    long peakRssKb = 0;
};

struct GrowthRow {
    std::string how;  // "program" or the table alone
    int entries = 0;
    KeyFigures down;
    std::string failure;
};

// Quillwire over the better (smaller) of the two peers; negative when a figure is missing.
double RatioToBetter(double quillwire, double peerA, double peerB);

// The idle target: no measurable CPU (under 0.1 % of a core) and not one wake-up.
bool IdleQuiet(const IdleFigures& idle);
// While something timed is pending: at most one wake-up per clock tick of the PC.
bool WithinOneWakeupPerTick(const IdleFigures& idle);
constexpr double kClockTick = 0.0549254;

void PrintTable(std::ostream& out, const std::vector<SubjectFigures>& peers,
                const SubjectFigures& quillwire, const std::vector<GrowthRow>& growth);

}  // namespace qw::bench
