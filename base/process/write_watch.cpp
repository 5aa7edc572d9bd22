#include "base/process/write_watch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace qw::base {

// Its events carry no more than "written"; each watcher looks at its own file when woken,
// so one watcher's drain costs another nothing.
WriteWatches::WriteWatches() : instance_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

void WriteWatches::Drain() const {
    char events[4096];
    while (read(instance_.Get(), events, sizeof events) > 0) {
    }
}

WriteWatch::WriteWatch(const WriteWatches& on, int fileFd) {
    if (!on.Valid()) return;
    const std::string path = "/proc/self/fd/" + std::to_string(fileFd);
    watch_ = inotify_add_watch(on.Fd(), path.c_str(), IN_MODIFY);
    if (watch_ >= 0) on_ = &on;
}

WriteWatch::WriteWatch(WriteWatch&& other) noexcept
    : on_(std::exchange(other.on_, nullptr)), watch_(std::exchange(other.watch_, -1)) {}

WriteWatch& WriteWatch::operator=(WriteWatch&& other) noexcept {
    if (this != &other) {
        Reset();
        on_ = std::exchange(other.on_, nullptr);
        watch_ = std::exchange(other.watch_, -1);
    }
    return *this;
}

int WriteWatch::Fd() const {
    return Valid() ? on_->Fd() : -1;
}

void WriteWatch::Drain() const {
    if (Valid()) on_->Drain();
}

void WriteWatch::Reset() {
    if (!Valid()) return;
    inotify_rm_watch(on_->Fd(), std::exchange(watch_, -1));
    on_->Drain();  // the removal's own event would wake the next watcher for nothing
    on_ = nullptr;
}

}  // namespace qw::base
