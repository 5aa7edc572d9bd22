// The environment variables that carry Quillwire's settings. The program sets some for the
// commands it runs and the stand-ins read them, so each name is written here alone.
#pragma once

namespace qw::environment {

// Set by the program for every command it runs: its message texts are code page 437.
// Unset, a stand-in reads a message in the locale's character set.
inline constexpr const char* kCharset = "QUILLWIRE_CHARSET";
// Set by the program for every command of one run: 8 hex digits naming the run, so the
// commands can share what belongs to the run (connections, what was learnt of silent hosts)
// and end it with the run.
inline constexpr const char* kRun = "QUILLWIRE_RUN";
// Set by the program for the list command: the server the user chose.
inline constexpr const char* kServer = "QUILLWIRE_SERVER";

// The program's own: where the printer's tape goes.
inline constexpr const char* kPrinter = "QUILLWIRE_PRINTER";

// The stand-ins' own.
// Another utmp file to read alone, for tests and administrators; a program running with
// more privileges than its user (SEND installed setgid) ignores it.
inline constexpr const char* kRecords = "QUILLWIRE_UTMP";
// The receiving terminals' character set ("UTF-8", the default, or "ASCII"); it only
// narrows what a terminal's own line allows.
inline constexpr const char* kTtyCharset = "QUILLWIRE_TTY_CHARSET";
inline constexpr const char* kSsh = "QUILLWIRE_SSH";                 // program, or "none"
inline constexpr const char* kSshOptions = "QUILLWIRE_SSH_OPTIONS";  // split at blanks
inline constexpr const char* kSshTimeout = "QUILLWIRE_SSH_TIMEOUT";  // connect, seconds
inline constexpr const char* kSshPersist = "QUILLWIRE_SSH_PERSIST";  // idle, seconds
inline constexpr const char* kSshControlDir = "QUILLWIRE_SSH_CONTROL_DIR";
inline constexpr const char* kLocalServers = "QUILLWIRE_LOCAL_SERVERS";  // this host's names

}  // namespace qw::environment
