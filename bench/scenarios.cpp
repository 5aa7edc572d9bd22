#include "bench/scenarios.hpp"

#include <unistd.h>
#include <utmpx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

#include "bench/login_names.hpp"
#include "bench/proc_stats.hpp"
#include "bench/syscall_count.hpp"
#include "bench/terminfo.hpp"

namespace qw::bench {

namespace {

// The fewest rows the program runs in.
constexpr int kFewestRows = 24;

namespace fs = std::filesystem;

std::string Inherited(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : fallback;
}

std::vector<std::string> BaseEnvironment(const Settings& settings) {
    return {"TERM=" + settings.term, "LANG=" + settings.locale, "HOME=" + Inherited("HOME", "/"),
            "PATH=" + settings.fixtures + ":" + Inherited("PATH", "")};
}

// A directory of its own for the program's temporary file and the fixtures' records.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "qw-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

std::vector<std::string> QuillwireEnvironment(const Settings& settings, const ScratchDir& dir,
                                              int entries, bool withUser) {
    auto env = BaseEnvironment(settings);
    env.push_back("S_SERVER=FS1");
    if (withUser) env.push_back("S_USER=BENCH");
    // The program puts the file name right behind the directory, as a DOS path would be.
    env.push_back("S_FILEDIR=" + dir.Path().string() + "/");
    env.push_back("BENCH_USERS=" + std::to_string(entries));
    env.push_back("BENCH_SEND_LOG=" + (dir.Path() / "sent").string());
    return env;
}

std::vector<std::string> ChecklistArguments(const std::string& program,
                                            const std::vector<std::string>& names) {
    // The list as high as the terminal allows, as the pick list opens it.
    std::vector<std::string> argv{program, "--checklist", "Select recipients", "25", "40", "19"};
    for (const auto& name : names) {
        argv.push_back(name);
        argv.push_back("");
        argv.push_back("off");
    }
    return argv;
}

std::vector<std::string> ChecklistArguments(const std::string& program, int entries) {
    return ChecklistArguments(program, NumberedLoginNames(entries));
}

std::vector<Response> PressRepeatedly(PtySession& session, const std::string& key, int count,
                                      const Settings& settings) {
    std::vector<Response> responses;
    for (int i = 0; i < count && !session.Exited(); ++i)
        responses.push_back(session.Press(key, settings.quiet, settings.keyLimit));
    return responses;
}

IdlePlace IdleAt(PtySession& session, const std::string& place, const Settings& settings) {
    IdlePlace idle{place, {}, 0};
    auto before = SampleProcess(session.Pid());
    auto from = Clock::now();
    idle.bytes = session.Drain(settings.idle);
    auto after = SampleProcess(session.Pid());
    double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    idle.figures = IdleBetween(before, after, seconds);
    if (session.Exited()) idle.figures.ok = false;
    return idle;
}

bool FirstFrame(PtySession& session, const Settings& settings, Response* frame = nullptr) {
    auto response = session.Settle(session.Started(), settings.quiet, settings.startLimit);
    if (frame != nullptr) *frame = response;
    return response.bytes > 0 && !session.Exited();
}

// One step through the program: keys to send, and a text that shows where they led. Typed
// keys go one at a time, each answered before the next; others go as one key.
struct Step {
    std::string what;
    std::string keys;
    std::string marker;
    bool typed = true;
    std::string idlePlace = {};  // measure the idle cost here once the marker has come
};

// The texts that show each place (the program's own words).
constexpr const char* kServerPrompt = "What server to send message to";
constexpr const char* kServerQuestion = "(A)ccept the server name?";
constexpr const char* kMessagePrompt = "Enter the message you wish to send";
constexpr const char* kMessageQuestion = "(S)end the message?";
constexpr const char* kFirstUser = "USER001";
constexpr const char* kListPlace = "pick list";

// From the server box to the question before the list. The server box follows a one-second
// pause of the start-up; the list follows a one-second "please wait" after "s".
std::vector<Step> StepsToLastQuestion(bool idle) {
    return {{"start", "", kServerPrompt, true, idle ? "server box" : ""},
            {"Enter in the server box", "\r", kServerQuestion, true, idle ? "question" : ""},
            {"accepting the server", "a", kMessagePrompt},
            {"typing the message", "hello", ""},
            {"Enter in the message box", "\r", kMessageQuestion}};
}

// Walks the steps, measuring idle where a step asks. Returns the step that failed, or "".
std::string Walk(PtySession& session, const std::vector<Step>& steps, const Settings& settings,
                 std::vector<IdlePlace>* idle) {
    for (const auto& step : steps) {
        if (!step.typed) {
            session.Write(step.keys);
        } else {
            for (std::size_t i = 0; i < step.keys.size(); ++i) {
                bool last = i + 1 == step.keys.size();
                if (last && !step.marker.empty())
                    session.Write(step.keys.substr(i, 1));  // the marker is awaited below
                else
                    session.Press(step.keys.substr(i, 1), settings.quiet, settings.keyLimit);
            }
        }
        if (!step.marker.empty() &&
            !session.AwaitText(step.marker, settings.quiet, settings.startLimit))
            return step.what;
        if (session.Exited()) return step.what + " (the program ended)";
        if (idle != nullptr && !step.idlePlace.empty())
            idle->push_back(IdleAt(session, step.idlePlace, settings));
    }
    return "";
}

// Walks to the question before the list, then opens the list: its first frame's response.
std::string OpenListInProgram(PtySession& session, const Settings& settings, Response& frame,
                              const std::string& firstUser = kFirstUser) {
    std::string failed = Walk(session, StepsToLastQuestion(false), settings, nullptr);
    if (!failed.empty()) return failed;
    frame = session.PressForFrame("s", firstUser, settings.quiet, settings.startLimit);
    return frame.bytes > 0 ? "" : "sending";
}

// Down arrows under strace: what each costs in system calls.
void CountSyscalls(PtySession& session, const Settings& settings, SubjectFigures& figures) {
    SyscallCount count(session.Pid());
    if (!count.Attached()) return;
    auto presses = PressRepeatedly(session, settings.keys.down, settings.syscallPresses, settings);
    auto calls = count.Finish();
    if (calls && !presses.empty())
        figures.syscallsPerKey.Add(static_cast<double>(*calls) /
                                   static_cast<double>(presses.size()));
}

// The Down arrows, then the marks, at a list that is open.
void PressAtList(PtySession& session, const Settings& settings, SubjectFigures& figures) {
    auto downs = PressRepeatedly(session, settings.keys.down, settings.downs, settings);
    KeyFigures all = Summarise(downs);
    figures.downBytes.Add(all.bytes);
    figures.downFirstMs.Add(all.firstMs);
    figures.downLastMs.Add(all.lastMs);
    // Every list shows at least 17 rows: the first ten moves stay on the page, the last
    // twenty of fifty scroll.
    const std::size_t page = std::min<std::size_t>(10, downs.size());
    figures.downInPage.Add(Summarise({downs.begin(), downs.begin() + page}).bytes);
    if (downs.size() >= 30)
        figures.downScrolling.Add(Summarise({downs.end() - 20, downs.end()}).bytes);
    KeyFigures marks = Summarise(PressRepeatedly(session, " ", settings.marks, settings));
    figures.markBytes.Add(marks.bytes);
    figures.markFirstMs.Add(marks.firstMs);
    figures.markLastMs.Add(marks.lastMs);
    figures.peakRssKb.Add(static_cast<double>(SampleProcess(session.Pid()).peakRssKb));
    CountSyscalls(session, settings, figures);
    if (session.Exited()) figures.failure = "left the list during the presses";
}

PtySession StartQuillwire(const Settings& settings, const ScratchDir& dir, int entries,
                          bool withUser = true) {
    return PtySession({settings.quillwire}, QuillwireEnvironment(settings, dir, entries, withUser),
                      settings.geometry);
}

PtySession StartDriver(const Settings& settings, int entries) {
    return PtySession({settings.listDriver, std::to_string(entries)}, BaseEnvironment(settings),
                      settings.geometry);
}

constexpr const char* kQuillwire = "Quillwire";
constexpr const char* kListAlone = "list alone";

bool RunsTheProgram(const SubjectFigures& subject) {
    return subject.name == kQuillwire || subject.name == kEarlierBuild;
}

// The settings a subject runs under: the earlier build's program in place of this one's.
Settings SettingsFor(const SubjectFigures& subject, const Settings& settings) {
    if (subject.name != kEarlierBuild) return settings;
    Settings earlier = settings;
    earlier.quillwire = settings.earlierQuillwire;
    return earlier;
}

// One key run of a subject: to its list, the list's first frame, the presses.
void KeyRun(SubjectFigures& figures, const Settings& settings, bool measureIdle) {
    ScratchDir dir;
    const bool ours = RunsTheProgram(figures);
    PtySession session = ours ? StartQuillwire(settings, dir, settings.entries)
                         : figures.name == kListAlone
                             ? StartDriver(settings, settings.entries)
                             : PtySession(ChecklistArguments(figures.name, settings.entries),
                                          BaseEnvironment(settings), settings.geometry);
    Response frame;
    if (!FirstFrame(session, settings, &frame)) {
        figures.failure = "no first frame";
        return;
    }
    if (ours) {
        std::string failed = OpenListInProgram(session, settings, frame);
        if (!failed.empty()) {
            figures.failure = failed;
            return;
        }
    }
    figures.listFrameBytes.Add(static_cast<double>(frame.bytes));
    if (measureIdle) {
        IdlePlace idle = IdleAt(session, kListPlace, settings);
        figures.idleCpu.Add(idle.figures.cpuPercent);
        figures.idleWakeups.Add(idle.figures.wakeupsPerSecond);
        if (ours) figures.idle.push_back(idle);
    }
    PressAtList(session, settings, figures);
}

// A place reached in a run of its own: the steps, then the idle measure at the last.
IdlePlace IdleInOwnRun(const Settings& settings, bool withUser, std::vector<Step> steps) {
    ScratchDir dir;
    PtySession session = StartQuillwire(settings, dir, settings.entries, withUser);
    std::vector<IdlePlace> idle;
    std::string failed = Walk(session, steps, settings, &idle);
    if (!failed.empty() || idle.empty()) return IdlePlace{steps.back().idlePlace, {}, 0};
    return idle.back();
}

// A full screen opened by a key at the server box: its bytes, then the idle cost there.
void ScreenRun(SubjectFigures& figures, const Settings& settings, const std::string& name,
               const std::string& key, const std::string& marker) {
    ScratchDir dir;
    PtySession session = StartQuillwire(settings, dir, settings.entries);
    if (!Walk(session, {{"start", "", kServerPrompt}}, settings, nullptr).empty()) return;
    Response frame = session.PressForFrame(key, marker, settings.quiet, settings.startLimit);
    if (frame.bytes == 0) return;
    figures.screenBytes[name].Add(static_cast<double>(frame.bytes));
    figures.idle.push_back(IdleAt(session, name, settings));
}

}  // namespace

TerminalKeys TerminalKeys::For(const std::string& term) {
    TerminalKeys keys;
    auto found = TerminfoStrings(term, {"kcud1", "kf1", "kf3", "kf5", "knp", "khome"});
    if (found.count("knp")) keys.pageDown = found["knp"];
    if (found.count("khome")) keys.home = found["khome"];
    if (found.count("kcud1")) keys.down = found["kcud1"];
    if (found.count("kf1")) keys.f1 = found["kf1"];
    if (found.count("kf3")) keys.f3 = found["kf3"];
    if (found.count("kf5")) keys.f5 = found["kf5"];
    return keys;
}

std::vector<SubjectFigures> Subjects(const Settings& settings) {
    std::vector<SubjectFigures> subjects(4);
    subjects[0].name = "dialog";
    subjects[1].name = "whiptail";
    subjects[2].name = settings.quillwire.empty() ? "" : kQuillwire;
    subjects[3].name = settings.listDriver.empty() ? "" : kListAlone;
    if (!settings.earlierQuillwire.empty()) {
        SubjectFigures earlier;
        earlier.name = kEarlierBuild;
        subjects.push_back(earlier);
    }
    return subjects;
}

void MeasureRounds(std::vector<SubjectFigures>& subjects, const Settings& settings) {
    for (int round = 0; round < settings.rounds; ++round)
        for (auto& subject : subjects)
            if (!subject.name.empty() && subject.failure.empty())
                KeyRun(subject, SettingsFor(subject, settings), round == 0);
}

void MeasureStartups(std::vector<SubjectFigures>& subjects, const Settings& settings) {
    for (int round = 0; round < settings.starts; ++round) {
        for (auto& subject : subjects) {
            if (!subject.failure.empty() || subject.name.empty()) continue;
            const bool ours = RunsTheProgram(subject);
            ScratchDir dir;
            PtySession session =
                ours ? StartQuillwire(SettingsFor(subject, settings), dir, settings.entries)
                : subject.name == kListAlone
                    ? StartDriver(settings, settings.entries)
                    : PtySession(ChecklistArguments(subject.name, settings.entries),
                                 BaseEnvironment(settings), settings.geometry);
            Response frame;
            if (!FirstFrame(session, settings, &frame)) continue;
            // A checklist takes keys once it is drawn; the program once its server box is.
            if (ours && !session.AwaitText(kServerPrompt, settings.quiet, settings.startLimit))
                continue;
            subject.firstFrameMs.Add(frame.lastMs);
            subject.firstFrameBytes.Add(static_cast<double>(frame.bytes));
            subject.readyMs.Add(ours ? session.LastByteMs() : frame.lastMs);
        }
    }
}

void MeasurePlaces(SubjectFigures& quillwire, const Settings& settings) {
    if (quillwire.name.empty()) return;
    quillwire.idle.insert(
        quillwire.idle.begin(),
        IdleInOwnRun(settings, false,
                     {{"start", "", "Cannot find S_USER", true, "environment note"}}));
    {
        // The main screen, then the start-up pause: counted from its first frame until the
        // server box has come.
        ScratchDir dir;
        PtySession session = StartQuillwire(settings, dir, settings.entries);
        Response frame;
        if (FirstFrame(session, settings, &frame)) {
            quillwire.screenBytes["main screen"].Add(static_cast<double>(frame.bytes));
            auto before = SampleProcess(session.Pid());
            if (session.AwaitText(kServerPrompt, settings.quiet, settings.startLimit)) {
                auto after = SampleProcess(session.Pid());
                quillwire.pauseWakeups.Add(static_cast<double>(after.wakeups - before.wakeups));
                auto steps = StepsToLastQuestion(true);
                steps.erase(steps.begin());
                quillwire.idle.push_back(IdleAt(session, "server box", settings));
                Walk(session, steps, settings, &quillwire.idle);
            }
        }
    }
    ScreenRun(quillwire, settings, "help (F1)", settings.keys.f1, "This program");
    ScreenRun(quillwire, settings, "calculator (F3)", settings.keys.f3, "Calculator");
    ScreenRun(quillwire, settings, "calendar (F5)", settings.keys.f5, "Su Mo Tu");
}

// The real userlist on records of its own: the users of `names`, one login each, put first
// on the program's PATH beside the fixture SEND.
std::vector<std::string> RealListEnvironment(const Settings& settings, const ScratchDir& dir,
                                             const std::vector<std::string>& names) {
    const int entries = static_cast<int>(names.size());
    const fs::path commands = dir.Path() / "commands";
    fs::create_directory(commands);
    // A relative target would be taken from the link's own directory and miss, and the
    // fixture further on the PATH would be measured instead.
    fs::create_symlink(fs::absolute(settings.userlist), commands / "userlist");
    fs::create_symlink(fs::path(settings.fixtures) / "SEND", commands / "SEND");
    std::vector<utmpx> records(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        utmpx& record = records[static_cast<std::size_t>(i)];
        record.ut_type = USER_PROCESS;
        record.ut_pid = getpid();
        std::snprintf(record.ut_user, sizeof record.ut_user, "%s",
                      names[static_cast<std::size_t>(i)].c_str());
        std::snprintf(record.ut_line, sizeof record.ut_line, "pts/%d", 1000 + i);
        record.ut_tv.tv_sec = 1700000000 + i;
    }
    const fs::path file = dir.Path() / "utmp";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()),
               static_cast<std::streamsize>(records.size() * sizeof(utmpx)));
    auto env = QuillwireEnvironment(settings, dir, entries, true);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string hostName = host;
    for (auto& setting : env) {
        // The real list serves this host; another server name would be a remote one.
        if (setting.starts_with("S_SERVER="))
            setting = "S_SERVER=" + hostName.substr(0, hostName.find('.'));
        if (setting.starts_with("PATH="))
            setting = "PATH=" + commands.string() + ":" + setting.substr(5);
    }
    env.push_back("QUILLWIRE_UTMP=" + file.string());
    return env;
}

namespace {

// One run of the whole program at a size: "s" to the whole list, the Down arrows, the peak.
struct GrowthRound {
    std::string failure;
    double listMs = -1;
    KeyFigures down;
    long peakRssKb = 0;
};

GrowthRound ProgramRound(const Settings& settings, int entries) {
    GrowthRound round;
    const bool real = !settings.userlist.empty();
    ScratchDir dir;
    const auto names =
        settings.variedNames ? VariedLoginNames(entries) : NumberedLoginNames(entries);
    auto env = real ? RealListEnvironment(settings, dir, names)
                    : QuillwireEnvironment(settings, dir, entries, true);
    if (!real && settings.variedNames) {
        const fs::path file = dir.Path() / "names";
        std::ofstream out(file);
        for (const auto& name : names) out << name << "\n";
        env.push_back("BENCH_NAMES_FILE=" + file.string());
    }
    PtySession session({settings.quillwire}, env, settings.geometry);
    round.failure = Walk(session, StepsToLastQuestion(false), settings, nullptr);
    if (!round.failure.empty()) return round;
    const double pressedMs =
        std::chrono::duration<double, std::milli>(Clock::now() - session.Started()).count();
    // The real list comes sorted by name, the fixture's in the file's order.
    const std::string first = real ? *std::min_element(names.begin(), names.end()) : names.front();
    const Response frame = session.PressForFrame("s", first, settings.quiet, settings.startLimit);
    if (frame.bytes == 0) {
        round.failure = "no list";
        return round;
    }
    // The frame settles after a quiet spell; its last byte is when the list was whole.
    round.listMs = session.LastByteMs() - pressedMs;
    round.down = Summarise(PressRepeatedly(session, settings.keys.down, settings.downs, settings));
    round.peakRssKb = SampleProcess(session.Pid()).peakRssKb;
    return round;
}

// The rounds of one program at one size, summed up as their medians.
struct GrowthTally {
    std::string failure;
    int failed = 0;
    Samples listMs, bytes, firstMs, lastMs, peakRssKb;
    void Add(const GrowthRound& round) {
        if (!round.failure.empty()) {
            if (failure.empty()) failure = round.failure;
            ++failed;
            return;
        }
        listMs.Add(round.listMs);
        bytes.Add(round.down.bytes);
        firstMs.Add(round.down.firstMs);
        lastMs.Add(round.down.lastMs);
        peakRssKb.Add(static_cast<double>(round.peakRssKb));
    }
    GrowthRow Row(const std::string& how, int entries, bool real) const {
        GrowthRow row{how, entries, {}, ""};
        row.realList = real;
        if (failed > 0 || listMs.Empty()) {
            row.failure = (failure.empty() ? "no round" : failure) + " (" + std::to_string(failed) +
                          " of " + std::to_string(failed + static_cast<int>(listMs.values.size())) +
                          " rounds)";
            return row;
        }
        row.rounds = static_cast<int>(listMs.values.size());
        row.listMs = listMs.Mid();
        row.listSpread = listMs.Spread();
        row.down.bytes = bytes.Mid();
        row.down.firstMs = firstMs.Mid();
        row.down.lastMs = lastMs.Mid();
        row.peakRssKb = static_cast<long>(peakRssKb.Mid());
        return row;
    }
};

// The program, and an earlier build of it when one is given, at every size: rounds taken in
// turn, so a loaded machine weighs on every row alike.
std::vector<GrowthRow> ProgramGrowth(const Settings& settings) {
    struct Subject {
        std::string how;
        Settings settings;
    };
    const bool real = !settings.userlist.empty();
    std::vector<Subject> subjects{
        {real ? "Quillwire, real userlist" : "Quillwire (whole program)", settings}};
    if (!settings.earlierQuillwire.empty()) {
        Settings earlier = settings;
        earlier.quillwire = settings.earlierQuillwire;
        if (real) earlier.userlist = settings.earlierUserlist;
        subjects.push_back({"earlier build, same list", earlier});
    }
    // The same on varied login names, beside the numbered ones.
    for (std::size_t k = 0, numbered = subjects.size(); k < numbered; ++k) {
        Subject varied = subjects[k];
        varied.how += ", varied names";
        varied.settings.variedNames = true;
        subjects.push_back(varied);
    }
    const std::vector<int>& sizes = settings.programEntries;
    std::vector<GrowthTally> tallies(subjects.size() * sizes.size());
    for (int round = 0; round < settings.growthRounds; ++round)
        for (std::size_t size = 0; size < sizes.size(); ++size)
            for (std::size_t k = 0; k < subjects.size(); ++k)
                tallies[k * sizes.size() + size].Add(
                    ProgramRound(subjects[k].settings, sizes[size]));
    std::vector<GrowthRow> rows;
    for (std::size_t k = 0; k < subjects.size(); ++k)
        for (std::size_t size = 0; size < sizes.size(); ++size)
            rows.push_back(
                tallies[k * sizes.size() + size].Row(subjects[k].how, sizes[size], real));
    return rows;
}

}  // namespace

namespace {

constexpr const char* kEarlier = "earlier build";

// One key run on a list of varied names: its first frame, the first PgDn, back to the top,
// then the Down arrows and the marks.
void VariedRun(VariedRow& row, const Settings& settings, const std::string& program) {
    ScratchDir dir;
    const auto names = VariedLoginNames(row.entries);
    const fs::path file = dir.Path() / "names";
    {
        std::ofstream out(file);
        for (const auto& name : names) out << name << "\n";
    }
    const bool whole = row.name == kQuillwire || row.name == kEarlier;
    auto env = BaseEnvironment(settings);
    if (whole) {
        env = QuillwireEnvironment(settings, dir, row.entries, true);
        env.push_back("BENCH_NAMES_FILE=" + file.string());
    }
    PtySession session =
        whole ? PtySession({program}, env, settings.geometry)
        : row.name == kListAlone
            ? PtySession({program, std::to_string(row.entries), file.string()}, env,
                         settings.geometry)
            : PtySession(ChecklistArguments(program, names), env, settings.geometry);
    Response frame;
    if (!FirstFrame(session, settings, &frame)) {
        row.failure = "no first frame";
        return;
    }
    if (whole) {
        row.failure = OpenListInProgram(session, settings, frame, names.front());
        if (!row.failure.empty()) return;
    } else if (row.name == kListAlone &&
               !session.AwaitText(names.front(), settings.quiet, settings.startLimit)) {
        row.failure = "no list";
        return;
    }
    row.listFrameBytes.Add(static_cast<double>(frame.bytes));
    row.firstPageDown.Add(static_cast<double>(
        session.Press(settings.keys.pageDown, settings.quiet, settings.keyLimit).bytes));
    session.Press(settings.keys.home, settings.quiet, settings.keyLimit);
    auto downs = PressRepeatedly(session, settings.keys.down, settings.downs, settings);
    const std::size_t page = std::min<std::size_t>(10, downs.size());
    row.downInPage.Add(Summarise({downs.begin(), downs.begin() + page}).bytes);
    if (downs.size() >= 30) row.downScrolling.Add(Summarise({downs.end() - 20, downs.end()}).bytes);
    row.markBytes.Add(Summarise(PressRepeatedly(session, " ", settings.marks, settings)).bytes);
    if (session.Exited()) row.failure = "left the list during the presses";
}

}  // namespace

std::vector<VariedRow> MeasureVaried(const Settings& settings) {
    struct Subject {
        std::string name;
        std::string program;
    };
    std::vector<Subject> subjects{{"dialog", "dialog"}, {"whiptail", "whiptail"}};
    if (!settings.quillwire.empty()) subjects.push_back({kQuillwire, settings.quillwire});
    if (!settings.earlierQuillwire.empty())
        subjects.push_back({kEarlier, settings.earlierQuillwire});
    if (!settings.listDriver.empty()) subjects.push_back({kListAlone, settings.listDriver});
    std::vector<VariedRow> rows;
    for (int entries : settings.variedEntries)
        for (const auto& subject : subjects)
            rows.push_back({subject.name, entries, "", {}, {}, {}, {}, {}});
    for (int round = 0; round < settings.variedRounds; ++round)
        for (std::size_t k = 0; k < rows.size(); ++k)
            if (rows[k].failure.empty())
                VariedRun(rows[k], settings, subjects[k % subjects.size()].program);
    return rows;
}

std::vector<GrowthRow> MeasureGrowth(const Settings& settings) {
    std::vector<GrowthRow> rows;
    if (!settings.quillwire.empty()) rows = ProgramGrowth(settings);
    // One row short of the PC's screen: the terminal shows it without a row of background,
    // and a move should cost what it costs on 25 rows.
    if (!settings.quillwire.empty()) {
        Settings shorter = settings;
        shorter.geometry.rows = kFewestRows;
        const int entries = settings.entries;
        GrowthRow row{"Quillwire, 80 x 24 terminal", entries, {}, ""};
        ScratchDir dir;
        PtySession session = StartQuillwire(shorter, dir, entries);
        Response frame;
        row.failure = OpenListInProgram(session, shorter, frame);
        if (row.failure.empty())
            row.down =
                Summarise(PressRepeatedly(session, shorter.keys.down, shorter.downs, shorter));
        rows.push_back(row);
    }
    for (int entries : settings.listDriver.empty() ? std::vector<int>{} : settings.driverEntries) {
        GrowthRow row{"pick list alone (driver)", entries, {}, ""};
        PtySession session = StartDriver(settings, entries);
        if (!session.AwaitText("USER00001", settings.quiet, settings.startLimit))
            row.failure = "no list";
        else
            row.down =
                Summarise(PressRepeatedly(session, settings.keys.down, settings.downs, settings));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace qw::bench
