// Built without libgpm: there is never a connection, so the console has no mouse.
#include "pc/terminal/internal/gpm_mouse.hpp"

namespace qw::pc {

std::unique_ptr<GpmMouse> GpmMouse::OpenOnConsole() {
    return nullptr;
}

std::unique_ptr<GpmMouse> GpmMouse::Connect() {
    return nullptr;
}

GpmMouse::~GpmMouse() = default;

int GpmMouse::Fd() const {
    return -1;
}

std::vector<InputEvent> GpmMouse::Read() {
    return {};
}

void GpmMouse::Leave() {}

void GpmMouse::Enter() {}

}  // namespace qw::pc
