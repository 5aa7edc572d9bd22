// SEND may be installed setgid tty, as write is: the tty group is needed only to open the
// recipients' terminals, so it is held only for that, and given up for good (no saved
// group left behind) once they are open.
#pragma once

#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace qw::netware {

// Started with a group other than the real one, the process is kept non-dumpable: no core
// and no trace or /proc look by its user. The kernel sets that back to the system's
// default (fs.suid_dumpable) at every change of the group, so each change says it again.
class GroupPrivilege {
  public:
    // Remembers the effective group the program was started with.
    GroupPrivilege() : privileged_(getegid()), real_(getgid()) { KeepUndumpable(); }
    bool Raise() const {
        return !held_ || privileged_ == real_ || (setegid(privileged_) == 0 && KeepUndumpable());
    }
    bool Lower() const { return privileged_ == real_ || (setegid(real_) == 0 && KeepUndumpable()); }
    // A group other than the real one is still there to be given up.
    bool Held() const { return held_ && privileged_ != real_; }
    // Real, effective and saved group all become the real one; true when that holds after.
    bool DropForGood() {
        held_ = false;
        gid_t real = 0, effective = 0, saved = 0;
        return setresgid(real_, real_, real_) == 0 && KeepUndumpable() &&
               getresgid(&real, &effective, &saved) == 0 && real == real_ && effective == real_ &&
               saved == real_;
    }

  private:
    bool KeepUndumpable() const {
        return privileged_ == real_ || prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    }

    gid_t privileged_;
    gid_t real_;
    bool held_ = true;
};

}  // namespace qw::netware
