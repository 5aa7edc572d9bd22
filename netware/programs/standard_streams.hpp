// A program that may run with privileges must not let its first opened file become its
// standard output: closed standard descriptors are filled with /dev/null first.
#pragma once

namespace qw::netware {

bool OpenMissingStandardStreams();

}  // namespace qw::netware
