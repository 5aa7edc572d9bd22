// The processes of a test as /proc shows them: names, states, parents and arguments.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tests/support/process_state.hpp"

namespace qw::test {

std::string ProcessName(int pid);  // "" when there is no such process
// Whether one of its arguments (its own name included) is exactly `argument`.
bool ProcessHasArgument(int pid, const std::string& argument);
// Whether its arguments or its environment hold `text`: tells a process of one test from
// another that has been given the same id since.
bool ProcessMentions(int pid, const std::string& text);
std::vector<int> ChildrenOf(int parent);
// For a failure message: the state, where the kernel holds it, and its signal masks.
std::string DescribeProcess(int pid);
// The first of the process's descendants, nearest first, that matches; 0 when none.
int FindDescendant(int ancestor, const std::function<bool(int)>& matches);

}  // namespace qw::test
