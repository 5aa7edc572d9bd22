// The program on the user's terminal. Standard output goes through stdio, not iostreams:
// std::cout links the C++ runtime's stream and locale set-up in, whose start-up makes some
// 400 KiB resident.
#include <langinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/environment/environment_names.hpp"
#include "main/command_line.hpp"
#include "main/quillwire.hpp"
#include "pc/printer/printer.hpp"
#include "pc/terminal/terminal_host.hpp"

int main(int argc, char** argv) {
    if (const auto status = qw::AnswerInformationRequest(argc, argv, stdout)) return *status;
    qw::ExitReport report;
    const char* printerSetting = std::getenv(qw::environment::kPrinter);
    const int status = qw::pc::RunOnTerminal(
        argc, argv, [&report] { return qw::QuillwireMain(report); },
        qw::pc::OpenPrinter(printerSetting ? printerSetting : ""));
    // The terminal's own screen is back: what happened stays readable there, the sends'
    // lines on standard output, the program's errors and the reasons on standard error.
    qw::WriteExitReport(report, std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
    return status;
}
