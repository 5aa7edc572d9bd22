#include "platform/process/write_watch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace qw::pc {

namespace {

// Never closed: see the header. Its events carry no more than "written"; each watcher
// looks at its own file when woken, so one watcher's drain costs another nothing.
int SharedInstance() {
    static const int instance = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return instance;
}

void DrainEvents() {
    char events[4096];
    while (read(SharedInstance(), events, sizeof events) > 0) {
    }
}

}  // namespace

WriteWatch::WriteWatch(int fileFd) {
    if (SharedInstance() < 0) return;
    const std::string path = "/proc/self/fd/" + std::to_string(fileFd);
    watch_ = inotify_add_watch(SharedInstance(), path.c_str(), IN_MODIFY);
}

WriteWatch::WriteWatch(WriteWatch&& other) noexcept : watch_(std::exchange(other.watch_, -1)) {}

WriteWatch& WriteWatch::operator=(WriteWatch&& other) noexcept {
    if (this != &other) {
        Reset();
        watch_ = std::exchange(other.watch_, -1);
    }
    return *this;
}

int WriteWatch::Fd() const {
    return Valid() ? SharedInstance() : -1;
}

void WriteWatch::Drain() const {
    if (Valid()) DrainEvents();
}

void WriteWatch::Reset() {
    if (!Valid()) return;
    inotify_rm_watch(SharedInstance(), std::exchange(watch_, -1));
    DrainEvents();  // the removal's own event would wake the next watcher for nothing
}

}  // namespace qw::pc
