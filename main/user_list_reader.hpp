// Reading the user list the list command wrote: four heading lines, then one user per line
// with the login name in characters 13 to 27, every line ended. A pure function of the
// bytes, so any content (any line length, NUL bytes, CR LF or LF line ends) can be fed to it
// safely.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qw {

struct UserList {
    std::vector<std::string> names;  // names[1..userCount - 1]; element 0 unused
    int userCount = 0;               // user lines read, plus one
    int errorNumber = 0;             // nonzero: the run-time error the reading ran into
};

// Takes the file in pieces as it is read, keeping only the name columns of each line, so
// a long line costs no memory. The table holds every user line there is: the file's size
// cap is what bounds it.
class UserListReader {
  public:
    UserListReader();
    void Feed(std::string_view bytes);
    UserList Finish();  // the end of the file

  private:
    void TakeByte(char byte);
    void TakeContent(char byte);
    void TakeContentRun(std::string_view run);  // characters with no CR or LF among them
    void EndLine();

    UserList list_;
    int linesDone_ = 0;
    std::size_t column_ = 0;  // characters of the current line so far
    std::string slice_;       // its characters 13 to 27 so far
    bool lineStarted_ = false;
    bool carriageReturn_ = false;  // a CR waits: a line end if LF follows
};

UserList ParseUserList(std::string_view bytes);

}  // namespace qw
