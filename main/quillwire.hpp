// The program: runs the whole dialogue on the installed machine and returns the exit status.
#pragma once

namespace qw {

int QuillwireMain();

}  // namespace qw
