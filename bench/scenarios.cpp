#include "bench/scenarios.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>

#include "bench/proc_stats.hpp"
#include "bench/terminfo.hpp"

namespace qw::bench {
namespace {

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

std::vector<std::string> ChecklistArguments(const std::string& program, int entries) {
    // The list as high as the terminal allows, as the pick list opens it.
    std::vector<std::string> argv{program, "--checklist", "Select recipients", "25", "40", "19"};
    for (int i = 1; i <= entries; ++i) {
        std::string number = std::to_string(i);
        argv.push_back("USER" + std::string(3 - std::min<std::size_t>(3, number.size()), '0') +
                       number);
        argv.push_back("");
        argv.push_back("off");
    }
    return argv;
}

std::vector<Response> PressRepeatedly(PtySession& session, const std::string& key, int count,
                                      const Settings& settings) {
    std::vector<Response> responses;
    for (int i = 0; i < count && !session.Exited(); ++i)
        responses.push_back(session.Press(key, settings.quiet, settings.keyLimit));
    return responses;
}

IdlePlace IdleAt(PtySession& session, const std::string& place, const Settings& settings,
                 Millis duration = Millis(0)) {
    IdlePlace idle{place, {}, 0};
    auto before = SampleProcess(session.Pid());
    auto from = Clock::now();
    idle.bytes = session.Drain(duration.count() > 0 ? duration : settings.idle);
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
constexpr const char* kStartPause = "start-up pause (timed)";

// From the start to the open pick list. The server box follows a one-second pause of the
// start-up; the list follows a one-second "please wait".
std::vector<Step> StepsToPickList() {
    return {{"start", "", kServerPrompt, true, "server box"},
            {"Enter in the server box", "\r", kServerQuestion, true, "question"},
            {"accepting the server", "a", kMessagePrompt},
            {"typing the message", "hello", ""},
            {"Enter in the message box", "\r", kMessageQuestion},
            {"sending", "s", kFirstUser, true, "pick list"}};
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

// The Down arrows, then the marks, at a list that is open.
void PressAtList(PtySession& session, const Settings& settings, SubjectFigures& figures) {
    auto downs = PressRepeatedly(session, settings.keys.down, settings.downs, settings);
    figures.down = Summarise(downs);
    // Every list shows at least 17 rows: the first ten moves stay on the page, the last
    // twenty of fifty scroll.
    const std::size_t page = std::min<std::size_t>(10, downs.size());
    figures.downInPage = Summarise({downs.begin(), downs.begin() + page});
    if (downs.size() >= 30) figures.downScrolling = Summarise({downs.end() - 20, downs.end()});
    figures.mark = Summarise(PressRepeatedly(session, " ", settings.marks, settings));
    figures.peakRssKb = SampleProcess(session.Pid()).peakRssKb;
    if (session.Exited()) figures.failure = "left the list during the presses";
}

PtySession StartQuillwire(const Settings& settings, const ScratchDir& dir, int entries,
                          bool withUser = true) {
    return PtySession({settings.quillwire}, QuillwireEnvironment(settings, dir, entries, withUser),
                      settings.geometry);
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

void MainRun(const Settings& settings, SubjectFigures& figures) {
    ScratchDir dir;
    PtySession session = StartQuillwire(settings, dir, settings.entries);
    if (!FirstFrame(session, settings, &figures.firstFrame)) {
        figures.failure = "no first frame";
        return;
    }
    // The main screen stands for a second before the server box: a timed pause.
    figures.idle.push_back(IdleAt(session, kStartPause, settings, Millis(800)));
    figures.idle.back().timed = true;
    figures.failure = Walk(session, StepsToPickList(), settings, &figures.idle);
    if (!figures.failure.empty()) return;
    PressAtList(session, settings, figures);
}

}  // namespace

TerminalKeys TerminalKeys::For(const std::string& term) {
    TerminalKeys keys;
    auto found = TerminfoStrings(term, {"kcud1", "kf3", "kf5"});
    if (found.count("kcud1")) keys.down = found["kcud1"];
    if (found.count("kf3")) keys.f3 = found["kf3"];
    if (found.count("kf5")) keys.f5 = found["kf5"];
    return keys;
}

void MeasureStartups(std::vector<SubjectFigures*> subjects, const Settings& settings) {
    struct Times {
        std::vector<double> frameMs, frameBytes, readyMs;
    };
    std::vector<Times> times(subjects.size());
    for (int round = 0; round < settings.starts; ++round) {
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            SubjectFigures& subject = *subjects[i];
            if (!subject.failure.empty() || subject.name.empty()) continue;
            bool peer = subject.name != "Quillwire";
            ScratchDir dir;
            PtySession session =
                peer ? PtySession(ChecklistArguments(subject.name, settings.entries),
                                  BaseEnvironment(settings), settings.geometry)
                     : StartQuillwire(settings, dir, settings.entries);
            Response frame;
            if (!FirstFrame(session, settings, &frame)) continue;
            // A checklist takes keys once it is drawn; the program once its server box is.
            if (!peer && !session.AwaitText(kServerPrompt, settings.quiet, settings.startLimit))
                continue;
            times[i].frameMs.push_back(frame.lastMs);
            times[i].frameBytes.push_back(static_cast<double>(frame.bytes));
            times[i].readyMs.push_back(peer ? frame.lastMs : session.LastByteMs());
        }
    }
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        if (times[i].frameMs.empty()) continue;
        subjects[i]->firstFrame.lastMs = Median(times[i].frameMs);
        subjects[i]->firstFrame.bytes = static_cast<std::size_t>(Median(times[i].frameBytes));
        subjects[i]->readyMs = Median(times[i].readyMs);
        subjects[i]->starts = static_cast<int>(times[i].frameMs.size());
    }
}

SubjectFigures MeasurePeer(const std::string& program, const Settings& settings) {
    SubjectFigures figures;
    figures.name = program;
    PtySession session(ChecklistArguments(program, settings.entries), BaseEnvironment(settings),
                       settings.geometry);
    if (!FirstFrame(session, settings, &figures.firstFrame)) {
        figures.failure = "no first frame";
        return figures;
    }
    figures.readyMs = figures.firstFrame.lastMs;
    figures.idle.push_back(IdleAt(session, "pick list", settings));
    PressAtList(session, settings, figures);
    return figures;
}

SubjectFigures MeasureQuillwire(const Settings& settings) {
    SubjectFigures figures;
    figures.name = "Quillwire";
    auto noteSteps =
        std::vector<Step>{{"start", "", "Cannot find S_USER", true, "environment note"}};
    figures.idle.push_back(IdleInOwnRun(settings, false, noteSteps));
    MainRun(settings, figures);
    const Step atServerBox{"start", "", kServerPrompt};
    figures.idle.push_back(IdleInOwnRun(
        settings, true,
        {atServerBox, {"F3", settings.keys.f3, "Calculator", false, "calculator (F3)"}}));
    figures.idle.push_back(
        IdleInOwnRun(settings, true,
                     {atServerBox, {"F5", settings.keys.f5, "Su Mo Tu", false, "calendar (F5)"}}));
    // Listed in the order the program reaches the places.
    const std::vector<std::string> order{"environment note", kStartPause,       "server box",
                                         "question",         "calculator (F3)", "calendar (F5)",
                                         "pick list"};
    auto rank = [&](const IdlePlace& idle) {
        return std::find(order.begin(), order.end(), idle.place) - order.begin();
    };
    std::stable_sort(figures.idle.begin(), figures.idle.end(),
                     [&](const auto& x, const auto& y) { return rank(x) < rank(y); });
    return figures;
}

std::vector<GrowthRow> MeasureGrowth(const Settings& settings) {
    std::vector<GrowthRow> rows;
    for (int entries : settings.quillwire.empty() ? std::vector<int>{} : settings.programEntries) {
        GrowthRow row{"Quillwire (whole program)", entries, {}, ""};
        ScratchDir dir;
        PtySession session = StartQuillwire(settings, dir, entries);
        row.failure = Walk(session, StepsToPickList(), settings, nullptr);
        if (row.failure.empty())
            row.down =
                Summarise(PressRepeatedly(session, settings.keys.down, settings.downs, settings));
        rows.push_back(row);
    }
    for (int entries : settings.listDriver.empty() ? std::vector<int>{} : settings.driverEntries) {
        GrowthRow row{"pick list alone (driver)", entries, {}, ""};
        PtySession session({settings.listDriver, std::to_string(entries)},
                           BaseEnvironment(settings), settings.geometry);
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
