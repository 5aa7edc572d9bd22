// The runs of the side-by-side benchmark: each starts a program in its own pseudo-terminal,
// takes it to a place, and measures what it costs there.
#pragma once

#include <string>
#include <vector>

#include "bench/figures.hpp"
#include "bench/pty_session.hpp"

namespace qw::bench {

// The bytes the terminal sends for the keys used, from its terminfo entry.
struct TerminalKeys {
    std::string down = "\x1bOB";
    std::string f1 = "\x1bOP";
    std::string f3 = "\x1bOR";
    std::string f5 = "\x1b[15~";
    std::string pageDown = "\x1b[6~";
    std::string home = "\x1bOH";
    static TerminalKeys For(const std::string& term);
};

struct Settings {
    Geometry geometry;
    std::string term = "xterm-256color";
    std::string locale = "C.UTF-8";
    Millis quiet{150};         // silence that ends a frame
    Millis keyLimit{2000};     // longest wait for the answer to one key
    Millis startLimit{10000};  // longest wait for a first frame
    Millis idle{5000};         // time spent idle at each place
    int downs = 50;
    int marks = 20;
    int entries = 100;
    int starts = 11;          // first frames timed per program, interleaved
    int rounds = 3;           // key runs per program, interleaved
    int syscallPresses = 20;  // Down arrows counted under strace, after the timed ones
    std::string fixtures;     // directory with the userlist and SEND fixtures
    std::string quillwire;    // the program; empty: not measured
    std::string listDriver;   // the pick list alone; empty: not measured
    std::vector<int> driverEntries{100, 10000};
    std::vector<int> programEntries{100, 1000, 10000};
    std::string userlist;  // the real stand-in, for the program's growth; empty: the fixture
    int growthRounds = 5;  // runs of the whole program per size, taken in turn
    // An earlier build's program and userlist, measured beside these in the same rounds.
    std::string earlierQuillwire, earlierUserlist;
    TerminalKeys keys;
    // The lists of varied login names: their sizes and the key runs of each subject at each.
    std::vector<int> variedEntries{100, 1000, 10000};
    bool variedNames = false;  // the growth rounds' list: varied login names, not USER001 ...
    int variedRounds = 1;
};

// The subjects in the table's order: dialog and whiptail ("--checklist" on USER001 ..
// USERnnn), Quillwire through its whole flow, and its pick list alone (the driver).
std::vector<SubjectFigures> Subjects(const Settings& settings);
// settings.rounds key runs of every subject, taken in turn: the list's first frame, the
// Down arrows and marks, system calls per key, peak memory; the idle cost at the list once.
void MeasureRounds(std::vector<SubjectFigures>& subjects, const Settings& settings);
// Times the first frame of each subject over settings.starts fresh starts, taken in turn.
void MeasureStartups(std::vector<SubjectFigures>& subjects, const Settings& settings);
// Quillwire's own places: idle where it waits for a key, its full screens' bytes, and the
// wake-ups over its start-up pause.
void MeasurePlaces(SubjectFigures& quillwire, const Settings& settings);
// The Down-arrow measure through the program and through the pick list alone.
std::vector<GrowthRow> MeasureGrowth(const Settings& settings);
// On lists of varied login names, at each size: the checklists, the program (and an earlier
// build of it when given) and the pick list alone, taken in turn; the list's first frame,
// the first PgDn, the Down arrows and the marks.
std::vector<VariedRow> MeasureVaried(const Settings& settings);

}  // namespace qw::bench
