// The temporary file the list command writes into: created only where no name exists yet,
// readable by its owner alone, never through a link planted at its name (CreateNewFile).
#pragma once

#include <string>

#include "base/unique_fd/unique_fd.hpp"

namespace qw {

struct TemporaryFile {
    std::string name;
    UniqueFd file;
};

// Where the temporary names go: "" for the current directory, else the directory with a
// "/" between it and the name; a relative directory is taken from startDir, since the
// current directory moves into it before the file is made.
std::string TempFilePrefix(const std::string& fileDir, const std::string& startDir);

// The first free prefix + "usertemp.N" (N from 1), created for reading and writing.
// A name found taken at creation moves on to the next number; other failures raise the
// run-time error they stand for.
TemporaryFile CreateTemporaryFile(const std::string& prefix);

}  // namespace qw
