#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include "base/environment/environment_names.hpp"
#include "base/process/process.hpp"
#include "netware/local/message_charset.hpp"
#include "netware/local/terminal_text.hpp"
#include "netware/remote/remote_frame.hpp"
#include "netware/remote/remote_send.hpp"

namespace qw::netware {
namespace {

// A sender that stops half-way does not keep this process waiting longer.
constexpr double kRequestSeconds = 10;
constexpr int kRefused = 2;

// Standard input to its end; false when it is larger than any request or comes too slowly.
bool ReadRequest(std::string& frame) {
    const auto deadline = base::DeadlineAfter(kRequestSeconds);
    char buffer[4096];
    for (;;) {
        const auto left = static_cast<int>(base::SecondsUntil(deadline) * 1000);
        pollfd waiting{STDIN_FILENO, POLLIN, 0};
        if (left <= 0 || poll(&waiting, 1, left) == 0) return false;
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        frame.append(buffer, static_cast<std::size_t>(count));
        if (frame.size() > kFrameCap) return false;
    }
}

// One stream back to the sender, in the order things were said, headed by the version.
bool StartAnswer() {
    if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0) return false;
    std::cout << std::unitbuf << kSendFrameVersion << "\n";
    return true;
}

int ServeFrame(std::string_view frame, const Deliverer& deliver) {
    const DecodedRequest decoded = DecodeRequest(frame);
    if (!decoded.request) {
        std::cout << "SEND: request refused: " << decoded.problem << "\n";
        return kRefused;
    }
    // The request holds UTF-8 whatever this host's locale or the caller's settings say.
    const CleanText clean =
        CleanCharacters(Utf8Characters(decoded.request->message),
                        CharsetFromSetting(std::getenv(environment::kTtyCharset)));
    if (clean.characters == 0) {
        std::cout << "SEND: the message is empty; nothing sent\n";
        return EXIT_FAILURE;
    }
    if (clean.cut) std::cout << "SEND: message cut to " << kMessageCap << " characters\n";
    return deliver(decoded.request->name, clean, decoded.request->from);
}

}  // namespace

int ServeRemoteRequest(const Deliverer& deliver) {
    if (!StartAnswer()) return EXIT_FAILURE;
    std::string frame;
    if (!ReadRequest(frame)) {
        std::cout << "SEND: request refused: too long or not complete in time\n";
        return kRefused;
    }
    return ServeFrame(frame, deliver);
}

int ServeOneRequest(std::string_view frame, const Deliverer& deliver) {
    return StartAnswer() ? ServeFrame(frame, deliver) : EXIT_FAILURE;
}

}  // namespace qw::netware
