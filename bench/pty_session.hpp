// One program running in a pseudo-terminal of its own, with every byte it writes timed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace qw::bench {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// What the program wrote after a stimulus (a key, or its start): the byte count and the
// times of the first and last byte, in milliseconds after the stimulus (-1 when silent).
struct Response {
    std::size_t bytes = 0;
    double firstMs = -1;
    double lastMs = -1;
    bool settled = true;  // false: output still flowing when the limit ran out
};

struct Geometry {
    int rows = 25;
    int columns = 80;
};

class PtySession {
  public:
    // The terminal answers the question about side margins (DECRQM for mode 69) as xterm
    // does, known and reset; off, it stays silent, as a terminal that has no answer.
    static void AnswerAsXterm(bool on) { answersAsXterm_ = on; }
    static bool AnswersAsXterm() { return answersAsXterm_; }

    // Starts argv[0] (looked up on the PATH of env) with exactly the environment env.
    PtySession(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               Geometry geometry);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    pid_t Pid() const { return pid_; }
    // When the last byte so far came, in milliseconds after the start (-1: none yet).
    double LastByteMs() const;
    Clock::time_point Started() const { return started_; }

    // Reads until nothing has come for `quiet`, counting from `since`.
    Response Settle(Clock::time_point since, Millis quiet, Millis limit);
    // Writes the bytes as one keystroke, then settles.
    Response Press(const std::string& keyBytes, Millis quiet, Millis limit);
    // Reads until `marker` appears in the output written since the last Press, then settles.
    // Returns false when the marker did not come within the limit.
    bool AwaitText(const std::string& marker, Millis quiet, Millis limit);
    // Writes the bytes, then takes the program's output frame by frame (each ended by
    // `quiet`) until one shows `marker`: that frame's response, unsettled when none did.
    Response PressForFrame(const std::string& keyBytes, const std::string& marker, Millis quiet,
                           Millis limit);
    // Keeps reading (so the program never blocks on a full terminal) for the duration.
    std::size_t Drain(Millis duration);
    void Write(const std::string& bytes);
    // The output since the last Press (or the start).
    const std::string& Recent() const { return recent_; }

    bool Exited();
    // Ends the program: SIGTERM, then SIGKILL if it lingers.
    void Stop();

  private:
    // Waits for output until the deadline; appends it and returns the bytes read (0: none).
    std::size_t ReadUntil(Clock::time_point deadline, Clock::time_point* lastByte);

    void AnswerQuestions();

    static inline bool answersAsXterm_ = true;
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    Clock::time_point started_;
    Clock::time_point lastByte_{};
    std::string recent_;  // output since the last Press
    std::string asked_;   // the end of the output, where a question may have begun
};

}  // namespace qw::bench
