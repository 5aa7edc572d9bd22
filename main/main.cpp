// The program on the user's terminal.
#include <langinfo.h>

#include <cstring>
#include <iostream>

#include "main/command_line.hpp"
#include "main/quillwire.hpp"
#include "platform/terminal/terminal_host.hpp"

int main(int argc, char** argv) {
    if (const auto status = qw::AnswerInformationRequest(argc, argv, std::cout)) return *status;
    qw::ExitReport report;
    const int status =
        qw::pc::RunOnTerminal(argc, argv, [&report] { return qw::QuillwireMain(report); });
    // The terminal's own screen is back: what happened stays readable there. Standard
    // output is the terminal, as the program would not start otherwise.
    if (!report.Empty()) {
        std::cout << report.ForTerminal(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
                  << std::flush;
    }
    return status;
}
