// Choosing the recipients from the user list and EVERYONE, and one send command for each.
#pragma once

#include <string>
#include <vector>

#include "main/state.hpp"

namespace qw {

constexpr const char* kEveryone = "EVERYONE";

// The pick items: the user names, EVERYONE behind them and an empty end mark.
std::vector<std::string> MakePickItems(const ProgramState& state);
// Lets the user choose until the choice is acceptable; returns the chosen entries.
// Nothing chosen ends the program.
std::vector<std::string> SelectRecipients(ProgramState& state);
// Shows the message, runs one send command per recipient and ends the program; what each
// command printed goes into the exit report.
[[noreturn]] void SendMessages(ProgramState& state, const std::vector<std::string>& recipients);

// Every blank of the accepted message becomes code page 437's character 255, which shows as
// a blank; the message keeps that form and is sent so.
void BindBlanks(std::string& messageText);

// The send command's argument vector for one recipient: exactly what a POSIX shell would
// give it for the line SEND "message" SERVER/NAME, with nothing in them interpreted.
std::vector<std::string> SendArguments(const std::string& messageText,
                                       const std::string& serverName, const std::string& recipient);

}  // namespace qw
