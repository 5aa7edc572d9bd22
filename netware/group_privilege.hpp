// SEND may be installed setgid tty, as write is: the tty group is needed only to open the
// recipients' terminals, so it is held only for that.
#pragma once

#include <sys/types.h>
#include <unistd.h>

namespace qw::netware {

class GroupPrivilege {
  public:
    // Remembers the effective group the program was started with.
    GroupPrivilege() : privileged_(getegid()), real_(getgid()) {}
    bool Raise() const { return privileged_ == real_ || setegid(privileged_) == 0; }
    bool Lower() const { return privileged_ == real_ || setegid(real_) == 0; }

  private:
    gid_t privileged_;
    gid_t real_;
};

}  // namespace qw::netware
