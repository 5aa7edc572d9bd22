// A message as a terminal received it from SEND: the header row (its own rows joined) and
// the rows of text below it, each without its indent.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qw::test {

struct ReceivedMessage {
    std::string header;  // "Message from ... at 12:34 ...", its rows joined by "\n"
    std::vector<std::string> rows;
};

// Nothing unless received is one message in the header's form: BEL CR LF, the header from
// the start of a row to its " ..." (further header rows indented), then at least one row of
// text, each indented with nothing blank after the indent, every row ended by CR LF.
std::optional<ReceivedMessage> ParseReceived(const std::string& received);

// The header without its blanks and row breaks, its clock written HH:MM: what it says,
// wherever its rows were broken.
std::string SqueezedHeader(const std::string& header);

// The text rows joined by "\n", when the header says what expected does (its clock written
// HH:MM), wherever its rows were broken.
std::optional<std::string> TextUnder(const std::string& received, const std::string& expected);

}  // namespace qw::test
