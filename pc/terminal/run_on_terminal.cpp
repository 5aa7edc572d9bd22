#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "pc/machine/adapter_codes.hpp"
#include "pc/terminal/terminal_host.hpp"

extern char** environ;

namespace qw::pc {

namespace {

std::map<std::string, std::string> EnvironmentOf(char** entries) {
    std::map<std::string, std::string> environment;
    for (char** entry = entries; entry && *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

// What DOS would hand the program: the arguments after its name, separated by blanks.
std::string CommandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

int RunOnTerminal(int argc, char** argv, const std::function<int()>& program,
                  std::unique_ptr<PrinterPort> printer, FrameObserver observer) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("quillwire: needs a terminal\n", stderr);
        return 1;
    }
    // Only the character set follows the locale: numbers keep their "." everywhere.
    std::setlocale(LC_CTYPE, "");
    std::string error;
    auto host = TerminalHost::Open(error);
    if (!host) {
        std::fprintf(stderr, "quillwire: %s\n", error.c_str());
        return 1;
    }
    TerminalHost& terminal = *host;
    terminal.ObserveFrames(std::move(observer));
    auto machine = std::make_unique<Machine>(std::move(host), std::move(printer));
    machine->dos.environment = EnvironmentOf(environ);
    machine->dos.commandLine = CommandLineOf(argc, argv);
    machine->adapterCode = terminal.AdapterCode();
    if (machine->adapterCode == adapter::Monochrome) machine->SetMonochromeController(true);
    machine->mouse.installed = terminal.MouseAvailable();
    machine->mouse.hostDrawsPointer = terminal.DrawsOwnPointer();
    InstallMachine(std::move(machine));

    int status = 0;
    try {
        status = program();
    } catch (const StopRequested& stop) {
        status = stop.signal == 0 ? 0 : 128 + stop.signal;
    } catch (...) {
        terminal.Close();
        throw;
    }
    terminal.Close();
    // The machine goes with the run, its printer with it: a spooler gets its grace now, so
    // what it leaves running comes back to the program while the program can still end it
    // (as it exits, with whatever else it has adopted).
    InstallMachine(nullptr);
    return status;
}

}  // namespace qw::pc
