/*
 * Recognises the two information requests by exact match and prints the answer, so that a main can
 * return the status at once.
 */
#include "netware/programs/program_info.hpp"

#include <cstdlib>
#include <iostream>

#include "quillwire_version.hpp"

namespace qw::netware {

std::optional<Information> InformationRequested(const std::string& argument) {
    if (argument == "--help" || argument == "-h") return Information::kHelp;
    if (argument == "--version" || argument == "-V") return Information::kVersion;
    return std::nullopt;
}

int AnswerInformation(Information request, const char* program, const char* help) {
    if (request == Information::kHelp) {
        std::cout << help;
    } else {
        std::cout << program << " (Quillwire) " QW_VERSION "\n" QW_LICENCE_NOTICE;
    }
    // Flushed before the test, so that output which cannot be written, as on a full disk, gives a
    // failure status.
    std::cout.flush();
    return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace qw::netware
