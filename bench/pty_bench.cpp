// Runs Quillwire and the two checklist programs users know in the same pseudo-terminal, one
// after the other, and prints what each costs side by side with Quillwire's ratios.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>

#include "bench/figures.hpp"
#include "bench/pty_session.hpp"
#include "bench/scenarios.hpp"

namespace {

namespace fs = std::filesystem;
using qw::bench::Settings;

// Goes to standard error, which keeps redirected results clear of it. An option added to
// ParseArguments needs its line here too.
void Usage() {
    std::cerr
        << "usage: pty_bench [--quillwire PATH] [--driver PATH] [--userlist PATH]\n"
           "                 [--fixtures DIR]\n"
           "                 [--idle-seconds N] [--downs N] [--marks N] [--starts N]\n"
           "                 [--quiet-ms N] [--rounds N] [--syscall-presses N]\n"
           "                 [--growth-rounds N] [--earlier-bin DIR] [--growth-only yes]\n"
           "                 [--varied-rounds N] [--varied-only yes] [--silent-terminal yes]\n"
           "Programs default to quillwire, picklist_driver and userlist beside this one; a path\n"
           "given as \"\" leaves that program out. --earlier-bin: another build's bin directory,\n"
           "whose quillwire is a column of its own in the same rounds (never judged) and whose\n"
           "quillwire and userlist the growth rows measure in the same rounds.\n"
           "--silent-terminal yes: the terminal leaves the side-margins question unanswered\n"
           "(by default it answers as xterm does).\n";
}

// Looks beside the running executable, found through the /proc/self/exe link, so neither the
// working directory nor PATH matters. An unreadable link or a file that cannot be executed gives
// an empty string, the same value the command line uses to leave a program out.
std::string Sibling(const char* name) {
    std::error_code error;
    auto self = fs::read_symlink("/proc/self/exe", error);
    if (error) return "";
    auto path = self.parent_path() / name;
    return access(path.c_str(), X_OK) == 0 ? path.string() : "";
}

bool growthOnly = false;  // --growth-only yes: the growth table alone
bool variedOnly = false;  // --varied-only yes: the varied names' table alone

// Looks each option up in a table of setters that take effect at once, so a repeated option keeps
// its last value. Pairs ahead of a bad one have already been applied when false comes back; main
// then stops without measuring.
bool ParseArguments(int argc, char** argv, Settings& settings) {
    using Setter = std::function<void(const std::string&)>;
    auto seconds = [](const std::string& v) { return qw::bench::Millis(std::stoi(v) * 1000); };
    const std::map<std::string_view, Setter> options{
        {"--quillwire", [&](auto& v) { settings.quillwire = v; }},
        {"--driver", [&](auto& v) { settings.listDriver = v; }},
        {"--userlist", [&](auto& v) { settings.userlist = v; }},
        {"--fixtures", [&](auto& v) { settings.fixtures = v; }},
        {"--idle-seconds", [&](auto& v) { settings.idle = seconds(v); }},
        {"--downs", [&](auto& v) { settings.downs = std::stoi(v); }},
        {"--marks", [&](auto& v) { settings.marks = std::stoi(v); }},
        {"--starts", [&](auto& v) { settings.starts = std::stoi(v); }},
        {"--rounds", [&](auto& v) { settings.rounds = std::stoi(v); }},
        {"--syscall-presses", [&](auto& v) { settings.syscallPresses = std::stoi(v); }},
        {"--growth-only", [&](auto& v) { growthOnly = v == "yes"; }},
        {"--varied-only", [&](auto& v) { variedOnly = v == "yes"; }},
        {"--varied-rounds", [&](auto& v) { settings.variedRounds = std::stoi(v); }},
        {"--silent-terminal", [&](auto& v) { qw::bench::PtySession::AnswerAsXterm(v != "yes"); }},
        {"--growth-rounds", [&](auto& v) { settings.growthRounds = std::stoi(v); }},
        {"--earlier-bin",
         [&](auto& v) {
             // Absolute: the list command is linked to from a directory of the round's own.
             const fs::path bin = fs::absolute(v);
             settings.earlierQuillwire = (bin / "quillwire").string();
             settings.earlierUserlist = (bin / "userlist").string();
         }},
        {"--quiet-ms", [&](auto& v) { settings.quiet = qw::bench::Millis(std::stoi(v)); }},
    };
    for (int i = 1; i + 1 < argc; i += 2) {
        auto option = options.find(argv[i]);
        if (option == options.end()) return false;
        // std::stoi throws when the text does not start with a number or the number does not fit
        // an int; caught here, that leads to the usage text instead of ending the program.
        try {
            option->second(argv[i + 1]);
        } catch (const std::exception&) {
            return false;
        }
    }
    // argc counts the program's own name, so whole pairs make it odd: 1 with no options, 3 with
    // one pair. For "--downs 5 --marks" it is 4: the loop stops before the lone name and the
    // command line is refused here.
    return argc % 2 == 1;
}

void PrintConditions(const Settings& settings) {
    std::cout << "pseudo-terminal " << settings.geometry.columns << " x " << settings.geometry.rows
              << ", TERM=" << settings.term << ", LANG=" << settings.locale << ", "
              << (qw::bench::PtySession::AnswersAsXterm()
                      ? "answering the side-margins question as xterm does"
                      : "leaving the side-margins question unanswered")
              << "; " << settings.entries << " entries; a frame has settled after "
              << settings.quiet.count() << " ms of silence; " << settings.downs << " Down arrows, "
              << settings.marks << " marks (space), " << settings.idle.count() / 1000
              << " s idle per place; first frame: median of " << settings.starts
              << " starts each, keys: " << settings.rounds
              << " runs each, all taken in turn; system calls over " << settings.syscallPresses
              << " more Down arrows under strace; the whole program's growth: "
              << settings.growthRounds << " rounds\n"
              << "quillwire: " << (settings.quillwire.empty() ? "(not built)" : settings.quillwire)
              << "\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    // Defaults go in before the options are read, so a path on the command line, even an empty
    // one, replaces the one found here.
    settings.quillwire = Sibling("quillwire");
    settings.listDriver = Sibling("picklist_driver");
    settings.userlist = Sibling("userlist");
    settings.fixtures = QW_BENCH_FIXTURES;
    if (!ParseArguments(argc, argv, settings)) {
        Usage();
        return 2;
    }
    // The key bytes depend on the terminal type, so they are looked up before any measurement is
    // handed the settings.
    settings.keys = qw::bench::TerminalKeys::For(settings.term);
    PrintConditions(settings);

    // Taken in turn in one run, so the ratios compare like with like on a shared machine.
    std::cout << "load average at the start: " << qw::bench::LoadAverage() << "\n";
    // Tested before growthOnly, so with both set to yes only the varied table is taken. Either
    // short run returns before Subjects is called.
    if (variedOnly) {
        qw::bench::PrintVaried(std::cout, qw::bench::MeasureVaried(settings));
        std::cout << "load average at the end: " << qw::bench::LoadAverage() << "\n";
        return 0;
    }
    if (growthOnly) {
        qw::bench::PrintTable(std::cout, {}, {}, qw::bench::MeasureGrowth(settings));
        std::cout << "load average at the end: " << qw::bench::LoadAverage() << "\n";
        return 0;
    }
    // Positions in this list carry meaning below: 0 and 1 are the peers, 2 is the current
    // Quillwire and 4, when present, the earlier build. A change of order in Subjects has to be
    // matched by these indices.
    auto subjects = qw::bench::Subjects(settings);
    qw::bench::MeasureRounds(subjects, settings);
    qw::bench::MeasureStartups(subjects, settings);
    qw::bench::MeasurePlaces(subjects[2], settings);
    // The length check guards index 4. The earlier build is measured with a copy of the settings
    // that differs only in the quillwire path, so the growth and varied runs below still get the
    // current program.
    if (subjects.size() > 4) {
        qw::bench::Settings earlier = settings;
        earlier.quillwire = settings.earlierQuillwire;
        qw::bench::MeasurePlaces(subjects[4], earlier);
    }
    auto growth = qw::bench::MeasureGrowth(settings);
    auto varied = qw::bench::MeasureVaried(settings);

    // Both lists hold copies, so they are made after the last measurement that is handed subjects;
    // figures added later would not reach the table.
    std::vector<qw::bench::SubjectFigures> peers(subjects.begin(), subjects.begin() + 2);
    std::vector<qw::bench::SubjectFigures> ours;
    // Starts after the two peers and drops entries with an empty name: of five subjects with a
    // nameless one at index 3, ours receives 2 and 4.
    for (auto i = 2u; i < subjects.size(); ++i)
        if (!subjects[i].name.empty()) ours.push_back(subjects[i]);
    qw::bench::PrintTable(std::cout, peers, ours, growth);
    qw::bench::PrintVaried(std::cout, varied);
    std::cout << "load average at the end: " << qw::bench::LoadAverage() << "\n";
    return 0;
}
