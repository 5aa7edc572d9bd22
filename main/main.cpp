// The program on the user's terminal.
#include "main/quillwire.hpp"
#include "platform/terminal/terminal_host.hpp"

int main(int argc, char** argv) {
    return qw::pc::RunOnTerminal(argc, argv, qw::QuillwireMain);
}
