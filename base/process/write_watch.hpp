// Readable whenever a file has been written to, so a file's growth is followed without
// polling. Watches share the inotify instance they are made on, which the caller keeps for
// as long as it watches (the program: for the run): closing an instance waits for the kernel
// to retire its marks, up to tens of milliseconds, and that wait fell on the moment a
// command's output was wanted.
#pragma once

#include "base/unique_fd/unique_fd.hpp"

namespace qw::base {

// One inotify instance; the watches made on it share it.
class WriteWatches {
  public:
    WriteWatches();
    bool Valid() const { return instance_.Valid(); }
    int Fd() const { return instance_.Get(); }
    void Drain() const;  // takes the events seen so far

  private:
    UniqueFd instance_;
};

class WriteWatch {
  public:
    WriteWatch() = default;
    // Not Valid() when the system cannot watch it. on outlives the watch.
    WriteWatch(const WriteWatches& on, int fileFd);
    WriteWatch(WriteWatch&& other) noexcept;
    WriteWatch& operator=(WriteWatch&& other) noexcept;
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;
    ~WriteWatch() { Reset(); }

    bool Valid() const { return watch_ >= 0; }
    // Readable when a write has come since the last Drain; shared by every watch on the
    // same instance.
    int Fd() const;
    void Drain() const;  // takes the events seen so far
    void Reset();        // watches no more

  private:
    const WriteWatches* on_ = nullptr;
    int watch_ = -1;
};

}  // namespace qw::base
