// Readable whenever a file has been written to, so a file's growth is followed without
// polling. All watches share one inotify instance kept for the program's life: closing an
// instance waits for the kernel to retire its marks, up to tens of milliseconds, and that
// wait fell on the moment a command's output was wanted.
#pragma once

namespace qw::pc {

class WriteWatch {
  public:
    WriteWatch() = default;
    explicit WriteWatch(int fileFd);  // not Valid() when the system cannot watch it
    WriteWatch(WriteWatch&& other) noexcept;
    WriteWatch& operator=(WriteWatch&& other) noexcept;
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;
    ~WriteWatch() { Reset(); }

    bool Valid() const { return watch_ >= 0; }
    // Readable when a write has come since the last Drain; shared by every watch.
    int Fd() const;
    void Drain() const;  // takes the events seen so far
    void Reset();        // watches no more

  private:
    int watch_ = -1;
};

}  // namespace qw::pc
