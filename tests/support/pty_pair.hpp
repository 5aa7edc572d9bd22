// A real pseudo-terminal for a test: the slave stands for a user's terminal, the master
// shows what reached it.
#pragma once

#include <sys/types.h>

#include <string>

namespace qw::test {

class PtyPair {
  public:
    PtyPair();  // the slave raw (so bytes arrive as written), open to messages, no IUTF8
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair();

    const std::string& Path() const { return slavePath_; }  // "/dev/pts/N"
    std::string Line() const;                               // "pts/N", as login records have it

    void AllowMessages(bool allow);  // mesg y / mesg n: the group write bit
    void GiveTo(uid_t owner);        // needs root
    void SetColumns(int columns);    // the width the terminal says it has
    void SetUtf8(bool utf8);         // the line's IUTF8 flag, as a UTF-8 terminal sets it
    void StopOutput(bool stop);      // as Ctrl-S and Ctrl-Q: writes to it wait meanwhile

    // Everything written to the terminal so far. A marker is written behind it and read
    // up to, so output still under way in the terminal layer is not missed; what comes
    // behind the marker meanwhile is kept for the next call.
    std::string Received();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string afterMarker_;  // what came behind the last marker
};

}  // namespace qw::test
