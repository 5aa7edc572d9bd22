// DOS services and small utilities: guarded file routines that never fail, the clock, the
// environment and command line.
#pragma once

#include <string>
#include <vector>

namespace qw {

void ChangeDirectory(const std::string& path);
int FileExists(const std::string& name);  // -1 a file (not a directory) matches, else 0
void DeleteFile(const std::string& name);
int DosVersion();
void TimeString(std::string& buffer);  // "HH:MM:SS:hh" into the first 11 characters
int MinInt(int a, int b);
// Highest k <= n (1-based; element 0 unused) whose string is not empty; 0 when none.
int LastNonEmpty(const std::vector<std::string>& elements, int n);
void ReplaceChar(std::string& text, const std::string& find, const std::string& with);

std::string Environ(const std::string& name);  // "" when not defined
std::string CommandLine();                     // the argument text after the program name
std::string CurrentDirectory();
std::string DateString();  // "MM-DD-YYYY"
double Timer();            // seconds since midnight, hundredths; marks timed work pending
void Pause(double seconds);  // a key ends it early and is consumed

}  // namespace qw
