// A program that may run with privileges must not let its first opened file become its
// standard output: closed standard descriptors are filled with /dev/null first. A failed
// write of the output is a failure the caller hears of.
#pragma once

namespace qw::netware {

bool OpenMissingStandardStreams();

// The status a program whose output is its answer ends with: when the output could not be
// written whole (a full disk, a closed pipe), it says so in one line on standard error, as
// "program: write error: reason", and fails whatever status it had.
int StatusWithOutputWritten(const char* program, int status);

}  // namespace qw::netware
