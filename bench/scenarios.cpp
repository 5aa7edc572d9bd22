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

bool Type(PtySession& session, const std::string& keys, const Settings& settings) {
    for (char key : keys) session.Press(std::string(1, key), settings.quiet, settings.keyLimit);
    return !session.Exited();
}

// From the server box to the open pick list: accept the server, type and send a message.
// Returns the step that failed, or an empty string.
std::string ServerBoxToPickList(PtySession& session, const Settings& settings,
                                const std::function<void(const std::string&)>& atPlace) {
    if (!Type(session, "\r", settings)) return "Enter in the server box";
    atPlace("question");
    if (!Type(session, "a", settings)) return "accepting the server";
    if (!Type(session, "hello\r", settings)) return "typing the message";
    session.Write("s");
    // One second of "please wait" comes before the list.
    if (!session.AwaitText("USER001", settings.quiet, settings.startLimit))
        return "waiting for the pick list";
    return session.Exited() ? "opening the pick list" : "";
}

IdlePlace IdleInOwnRun(const Settings& settings, const std::string& place, bool withUser,
                       const std::string& key) {
    ScratchDir dir;
    PtySession session({settings.quillwire},
                       QuillwireEnvironment(settings, dir, settings.entries, withUser),
                       settings.geometry);
    IdlePlace failed{place, {}, 0};
    if (!FirstFrame(session, settings)) return failed;
    if (!key.empty()) {
        session.Press(key, settings.quiet, settings.keyLimit);
        if (session.Exited()) return failed;
    }
    return IdleAt(session, place, settings);
}

void MainRun(const Settings& settings, SubjectFigures& figures) {
    ScratchDir dir;
    PtySession session({settings.quillwire},
                       QuillwireEnvironment(settings, dir, settings.entries, true),
                       settings.geometry);
    if (!FirstFrame(session, settings, &figures.firstFrame)) {
        figures.failure = "no first frame";
        return;
    }
    figures.idle.push_back(IdleAt(session, "server box", settings));
    auto atPlace = [&](const std::string& place) {
        figures.idle.push_back(IdleAt(session, place, settings));
    };
    figures.failure = ServerBoxToPickList(session, settings, atPlace);
    if (!figures.failure.empty()) return;
    figures.idle.push_back(IdleAt(session, "pick list", settings));
    figures.down =
        Summarise(PressRepeatedly(session, settings.keys.down, settings.downs, settings));
    figures.mark = Summarise(PressRepeatedly(session, " ", settings.marks, settings));
    figures.peakRssKb = SampleProcess(session.Pid()).peakRssKb;
    if (session.Exited()) figures.failure = "left the pick list during the presses";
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
    std::vector<std::vector<double>> lastMs(subjects.size()), bytes(subjects.size());
    for (int round = 0; round < settings.starts; ++round) {
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            SubjectFigures& subject = *subjects[i];
            if (!subject.failure.empty() || subject.name.empty()) continue;
            ScratchDir dir;
            bool peer = subject.name != "Quillwire";
            PtySession session(peer ? ChecklistArguments(subject.name, settings.entries)
                                    : std::vector<std::string>{settings.quillwire},
                               peer ? BaseEnvironment(settings)
                                    : QuillwireEnvironment(settings, dir, settings.entries, true),
                               settings.geometry);
            Response frame;
            if (!FirstFrame(session, settings, &frame)) continue;
            lastMs[i].push_back(frame.lastMs);
            bytes[i].push_back(static_cast<double>(frame.bytes));
        }
    }
    for (std::size_t i = 0; i < subjects.size(); ++i) {
        if (lastMs[i].empty()) continue;
        subjects[i]->firstFrame.lastMs = Median(lastMs[i]);
        subjects[i]->firstFrame.bytes = static_cast<std::size_t>(Median(bytes[i]));
        subjects[i]->starts = static_cast<int>(lastMs[i].size());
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
    figures.idle.push_back(IdleAt(session, "pick list", settings));
    figures.down =
        Summarise(PressRepeatedly(session, settings.keys.down, settings.downs, settings));
    figures.mark = Summarise(PressRepeatedly(session, " ", settings.marks, settings));
    figures.peakRssKb = SampleProcess(session.Pid()).peakRssKb;
    if (session.Exited()) figures.failure = "ended during the presses";
    return figures;
}

SubjectFigures MeasureQuillwire(const Settings& settings) {
    SubjectFigures figures;
    figures.name = "Quillwire";
    MainRun(settings, figures);
    figures.idle.push_back(IdleInOwnRun(settings, "environment note", false, ""));
    figures.idle.push_back(IdleInOwnRun(settings, "calculator (F3)", true, settings.keys.f3));
    figures.idle.push_back(IdleInOwnRun(settings, "calendar (F5)", true, settings.keys.f5));
    // Listed in the order the program reaches the places.
    const std::vector<std::string> order{"environment note", "server box",    "question",
                                         "calculator (F3)",  "calendar (F5)", "pick list"};
    auto rank = [&](const IdlePlace& idle) {
        return std::find(order.begin(), order.end(), idle.place) - order.begin();
    };
    std::stable_sort(figures.idle.begin(), figures.idle.end(),
                     [&](const auto& x, const auto& y) { return rank(x) < rank(y); });
    return figures;
}

std::vector<GrowthRow> MeasureGrowth(const Settings& settings) {
    std::vector<GrowthRow> rows;
    if (!settings.quillwire.empty()) {
        for (int entries : settings.programEntries) {
            GrowthRow row{"Quillwire (whole program)", entries, {}, ""};
            ScratchDir dir;
            PtySession session({settings.quillwire},
                               QuillwireEnvironment(settings, dir, entries, true),
                               settings.geometry);
            if (!FirstFrame(session, settings)) {
                row.failure = "no first frame";
            } else {
                row.failure = ServerBoxToPickList(session, settings, [](const std::string&) {});
            }
            if (row.failure.empty())
                row.down = Summarise(
                    PressRepeatedly(session, settings.keys.down, settings.downs, settings));
            rows.push_back(row);
        }
    }
    if (!settings.listDriver.empty()) {
        for (int entries : settings.driverEntries) {
            GrowthRow row{"pick list alone (driver)", entries, {}, ""};
            PtySession session({settings.listDriver, std::to_string(entries)},
                               BaseEnvironment(settings), settings.geometry);
            if (!FirstFrame(session, settings))
                row.failure = "no first frame";
            else
                row.down = Summarise(
                    PressRepeatedly(session, settings.keys.down, settings.downs, settings));
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace qw::bench
