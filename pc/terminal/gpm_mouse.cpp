#include "pc/terminal/internal/gpm_mouse.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <gpm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

#include "base/unique_fd/unique_fd.hpp"

namespace qw::pc {

namespace {

struct ButtonBit {
    int gpmBit;
    int button;  // 1 left, 2 right, 3 middle
};
constexpr std::array kButtons = {ButtonBit{GPM_B_LEFT, 1}, ButtonBit{GPM_B_RIGHT, 2},
                                 ButtonBit{GPM_B_MIDDLE, 3}};

constexpr int DriverBit(int button) {
    return 1 << (button - 1);
}

int LowestHeld(int held) {
    for (const auto& b : kButtons)
        if (held & DriverBit(b.button)) return b.button;
    return 0;
}

MouseEvent At(const Gpm_Event& event, MouseEvent::Kind kind, int button) {
    return MouseEvent{kind, button, std::clamp(static_cast<int>(event.y), 1, kRows),
                      std::clamp(static_cast<int>(event.x), 1, kColumns)};
}

// A press for each button the event names that was not held yet.
void AddPresses(const Gpm_Event& event, GpmTranslation& out) {
    for (const auto& b : kButtons) {
        if ((event.buttons & b.gpmBit) == 0 || (out.heldButtons & DriverBit(b.button))) continue;
        out.events.push_back(At(event, MouseEvent::Kind::Press, b.button));
        out.heldButtons |= DriverBit(b.button);
    }
}

// A release for each held button in `released`.
void AddReleases(const Gpm_Event& event, int released, GpmTranslation& out) {
    for (const auto& b : kButtons) {
        if ((released & out.heldButtons & DriverBit(b.button)) == 0) continue;
        out.events.push_back(At(event, MouseEvent::Kind::Release, b.button));
        out.heldButtons &= ~DriverBit(b.button);
    }
}

int DriverBitsOf(unsigned char gpmButtons) {
    int bits = 0;
    for (const auto& b : kButtons)
        if (gpmButtons & b.gpmBit) bits |= DriverBit(b.button);
    return bits;
}

// libgpm, loaded on the first connection: only a Linux console needs it, so no other start
// maps it. Null when it is not installed.
struct GpmLibrary {
    int (*open)(Gpm_Connect*, int);
    int (*close)();
    int (*getEvent)(Gpm_Event*);
    int* fd;  // the library's globals: the connection and the console it opened
    int* consoleFd;
};

const GpmLibrary* Library() {
    static const GpmLibrary* loaded = []() -> const GpmLibrary* {
        void* handle = dlopen(QW_GPM_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return nullptr;
        static GpmLibrary library{
            reinterpret_cast<int (*)(Gpm_Connect*, int)>(dlsym(handle, "Gpm_Open")),
            reinterpret_cast<int (*)()>(dlsym(handle, "Gpm_Close")),
            reinterpret_cast<int (*)(Gpm_Event*)>(dlsym(handle, "Gpm_GetEvent")),
            static_cast<int*>(dlsym(handle, "gpm_fd")),
            static_cast<int*>(dlsym(handle, "gpm_consolefd"))};
        if (!library.open || !library.close || !library.getEvent || !library.fd ||
            !library.consoleFd) {
            dlclose(handle);
            return nullptr;
        }
        return &library;
    }();
    return loaded;
}

// libgpm reports on stderr, which is the screen, and may set its own handlers for suspend
// and resize; ours must stay. Kept for the time of one library call.
class LibraryCall {
  public:
    LibraryCall() {
        for (std::size_t i = 0; i < kKept.size(); ++i) sigaction(kKept[i], nullptr, &saved_[i]);
        const UniqueFd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
        if (null.Valid()) dup2(null.Get(), STDERR_FILENO);
    }
    ~LibraryCall() {
        if (stderr_.Valid()) dup2(stderr_.Get(), STDERR_FILENO);
        for (std::size_t i = 0; i < kKept.size(); ++i) sigaction(kKept[i], &saved_[i], nullptr);
    }
    LibraryCall(const LibraryCall&) = delete;
    LibraryCall& operator=(const LibraryCall&) = delete;

  private:
    static constexpr std::array kKept = {SIGTSTP, SIGCONT, SIGWINCH};
    std::array<struct sigaction, kKept.size()> saved_{};
    UniqueFd stderr_{dup(STDERR_FILENO)};
};

void CloseOnExec(int fd) {
    if (fd >= 0) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// libgpm keeps the console open after a failed or closed connection; the commands the
// program runs must not inherit it, nor should it pile up over reconnections.
void DropConsoleFd(const GpmLibrary& gpm) {
    int& consoleFd = *gpm.consoleFd;
    if (consoleFd >= 0 && fcntl(consoleFd, F_GETFD) != -1) close(consoleFd);
    consoleFd = -1;
}

bool OpenConnection() {
    const GpmLibrary* gpm = Library();
    if (gpm == nullptr) return false;
    Gpm_Connect request{};
    request.eventMask = GPM_MOVE | GPM_DRAG | GPM_DOWN | GPM_UP;
    request.defaultMask = 0;
    request.minMod = 0;
    request.maxMod = static_cast<unsigned short>(~0U);
    int fd = -1;
    {
        LibraryCall call;
        fd = gpm->open(&request, 0);
    }
    if (fd < 0) {
        DropConsoleFd(*gpm);
        return false;
    }
    CloseOnExec(fd);
    CloseOnExec(*gpm->consoleFd);
    return true;
}

// Only after a connection, so the library is loaded.
void CloseConnection() {
    const GpmLibrary& gpm = *Library();
    {
        LibraryCall call;
        // The library has closed it itself when gpm hung up.
        if (*gpm.fd >= 0) gpm.close();
    }
    DropConsoleFd(gpm);
}

bool EventWaiting(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && entry.revents != 0;
}

}  // namespace

GpmTranslation TranslateGpmEvent(const Gpm_Event& event, int heldButtons) {
    GpmTranslation out;
    out.heldButtons = heldButtons;
    const int bare = event.type & (GPM_MOVE | GPM_DRAG | GPM_DOWN | GPM_UP);
    if (bare == GPM_MOVE) {
        AddReleases(event, out.heldButtons, out);  // no button is down in a move
        out.events.push_back(At(event, MouseEvent::Kind::Move, 0));
    } else if (bare == GPM_DRAG) {
        out.events.push_back(At(event, MouseEvent::Kind::Move, LowestHeld(out.heldButtons)));
    } else if (bare == GPM_DOWN) {
        AddPresses(event, out);
    } else if (bare == GPM_UP) {
        AddReleases(event, DriverBitsOf(event.buttons), out);
    }
    // A press or release of a button we do not count still moves the pointer.
    if (out.events.empty() && bare != 0)
        out.events.push_back(At(event, MouseEvent::Kind::Move, LowestHeld(out.heldButtons)));
    return out;
}

std::unique_ptr<GpmMouse> GpmMouse::OpenOnConsole() {
    if (!OnLinuxConsole()) return nullptr;
    return Connect();
}

std::unique_ptr<GpmMouse> GpmMouse::Connect() {
    if (!OpenConnection()) return nullptr;
    std::unique_ptr<GpmMouse> mouse(new GpmMouse);
    mouse->connected_ = true;
    return mouse;
}

GpmMouse::~GpmMouse() {
    Leave();
}

int GpmMouse::Fd() const {
    return connected_ ? *Library()->fd : -1;
}

std::vector<InputEvent> GpmMouse::Read() {
    // Bounded, so a flood of motion cannot keep the host from the keyboard.
    constexpr int kMostPerRead = 64;
    std::vector<InputEvent> events;
    for (int i = 0; i < kMostPerRead && connected_ && EventWaiting(Fd()); ++i) {
        Gpm_Event event{};
        int got = 0;
        {
            LibraryCall call;
            got = Library()->getEvent(&event);
        }
        if (got <= 0) {
            Leave();  // gpm has gone: the mouse stops, the keyboard goes on
            break;
        }
        GpmTranslation translation = TranslateGpmEvent(event, heldButtons_);
        heldButtons_ = translation.heldButtons;
        events.insert(events.end(), translation.events.begin(), translation.events.end());
    }
    return events;
}

void GpmMouse::Leave() {
    if (!connected_) return;
    connected_ = false;
    heldButtons_ = 0;
    CloseConnection();
}

void GpmMouse::Enter() {
    if (!connected_) connected_ = OpenConnection();
}

}  // namespace qw::pc
