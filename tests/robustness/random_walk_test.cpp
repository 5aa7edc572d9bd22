// The whole program under a random user, run after run on the headless machine: each run
// has its own seed, settings and user list, and must end with status 0 or 1, with nothing
// written outside the screen and no temporary file left behind.
//   QW_WALK_SEED  first seed (default 1)     QW_WALK_RUNS  runs (default 150)
//   QW_WALK_STEPS random steps per run (default 400)
// A failure names the seed; QW_WALK_SEED=<seed> QW_WALK_RUNS=1 replays that run alone.
#include "tests/robustness/random_walk.hpp"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "main/quillwire.hpp"
#include "tests/support/headless_program.hpp"

namespace qw::test {

namespace fs = std::filesystem;

namespace {

int Setting(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0 ? std::atoi(value) : fallback;
}

std::vector<std::string> TemporaryFilesIn(const fs::path& directory) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("usertemp.")) found.push_back(entry.path().string());
    }
    return found;
}

std::string ScreenText(const pc::HeadlessHost& host) {
    std::string text;
    for (int row = 1; row <= pc::kRows; ++row) text += host.Row(row) + "\n";
    return text;
}

}  // namespace

class RandomWalkTest : public ProgramTest {
  protected:
    // Settings, display, mouse, printer and user list as the seed chooses them.
    void Vary(std::mt19937& random) {
        const auto chance = [&random](int inSix) { return static_cast<int>(random() % 6) < inSix; };
        for (const char* name : {"S_SERVER", "S_USER", "S_FILEDIR"}) {
            if (chance(1)) Unset(name);
        }
        if (chance(1)) options.commandLine = random() % 2 ? "/B" : "/b extra";
        if (chance(1)) {
            options.adapterCode = 1;
            options.monochromeController = true;
        }
        options.mouseInstalled = !chance(1);
        const int users = static_cast<int>(random() % 100) + 1;
        std::vector<std::string> names = NumberedUsers(users);
        if (chance(1)) names[random() % names.size()] = "";  // a short line in the list
        SetListing(Listing(names, random() % 2 ? "\r\n" : "\n"));
        printerStatus_ = kPrinterStatuses[random() % std::size(kPrinterStatuses)];
        printerFault_ = chance(1) ? 27 : 0;
    }

    static constexpr std::uint8_t kPrinterStatuses[] = {0x90, 0x90, 0x10, 0x30, 0x18, 0x01};
    std::uint8_t printerStatus_ = 0x90;
    int printerFault_ = 0;
};

TEST_F(RandomWalkTest, EveryRunEndsCleanlyWithNothingLeftBehind) {
    const auto firstSeed = static_cast<std::uint32_t>(Setting("QW_WALK_SEED", 1));
    const int runs = Setting("QW_WALK_RUNS", 150);
    const int steps = Setting("QW_WALK_STEPS", 400);
    const pc::HeadlessOptions defaults = options;
    int totalSteps = 0;

    for (std::uint32_t seed = firstSeed; seed < firstSeed + static_cast<std::uint32_t>(runs);
         ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        options = defaults;
        std::mt19937 random(seed);
        Vary(random);
        Start();
        host->Printer().status = printerStatus_;
        host->Printer().faultNumber = printerFault_;
        RandomWalk walk(*host, seed, steps);
        walk.Begin();

        int status = -1;
        try {
            status = QuillwireMain();
        } catch (const pc::ScriptExhausted&) {
            ADD_FAILURE() << "the way out did not end the program; screen:\n" << ScreenText(*host);
        }
        totalSteps += walk.StepsTaken();
        // 1 after an error report the walk led to, else 0.
        EXPECT_TRUE(status == 0 || status == 1) << status;
        EXPECT_FALSE(walk.LeavingGaveOut());
        EXPECT_EQ(walk.Fault(), "");
        EXPECT_EQ(TemporaryFilesIn(filesDir), std::vector<std::string>{});
        EXPECT_EQ(TemporaryFilesIn(workDir), std::vector<std::string>{});
        EXPECT_EQ(fs::current_path(), workDir);
        fs::current_path(workDir);
        if (HasFailure()) break;  // the first failing seed is the one to replay
    }
    // A walk that never got past the first box would prove little.
    EXPECT_FALSE(ListingCalls().empty()) << "no run reached the user list";
    EXPECT_FALSE(SendCalls().empty()) << "no run sent a message";
    std::printf("random walk: %d runs, %d random steps, %zu lists fetched, %zu messages sent\n",
                runs, totalSteps, ListingCalls().size(), SendCalls().size());
}

}  // namespace qw::test
