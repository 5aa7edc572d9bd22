/*
 * Pushes bytes through a caller's write callback until all are taken, and turns code page 437 tape
 * text into UTF-8 with Linux line ends. The file and spool printers run text through Convert and
 * hand the result to WriteFully; the parallel printer sends its bytes unfiltered. The filter keeps
 * state between calls, so one instance belongs to one stream, fed in order.
 */
#include <iconv.h>

#include <cerrno>
#include <thread>

#include "pc/printer/printer_devices.hpp"

namespace qw::pc {
namespace {
// What iconv_open returns on failure; text then passes through unconverted.
const auto kNoConverter = reinterpret_cast<iconv_t>(-1);
}

// Progress resets the idle count: with attempts at 3 the loop sleeps three times, and the fourth
// idle try in a row returns ETIMEDOUT. An error can follow a partial write, and the caller is not
// told how much went out.
int WriteFully(const RawWrite& write, std::string_view bytes, const WritePatience& patience) {
    int idleAttempts = 0;
    while (!bytes.empty()) {
        const long result = write(bytes.data(), bytes.size());
        if (result > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(result));
            idleAttempts = 0;
            continue;
        }
        const int error = result == 0 ? EAGAIN : static_cast<int>(-result);
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) return error;
        if (++idleAttempts > patience.attempts) return ETIMEDOUT;
        std::this_thread::sleep_for(patience.pause);
    }
    return 0;
}

LinuxTextFilter::LinuxTextFilter() : converter_(iconv_open("UTF-8", "IBM437")) {}

LinuxTextFilter::~LinuxTextFilter() {
    if (converter_ != kNoConverter) iconv_close(static_cast<iconv_t>(converter_));
}

std::string LinuxTextFilter::Convert(std::string_view bytes) {
    std::string text;
    for (char ch : bytes) {
        // A CR that ends one call waits for the next, so a CR LF split over two calls still
        // becomes one LF. CR CR LF comes out as CR LF.
        if (pendingCr_) {
            pendingCr_ = false;
            if (ch == '\n') {
                text += '\n';
                continue;
            }
            text += '\r';  // a CR on its own stays
        }
        if (ch == '\r') {
            pendingCr_ = true;
        } else {
            text += ch;
        }
    }
    return ToUtf8(text);
}

std::string LinuxTextFilter::ToUtf8(const std::string& cp437) {
    if (converter_ == kNoConverter || cp437.empty()) return cp437;
    auto* converter = static_cast<iconv_t>(converter_);
    std::string utf8(cp437.size() * 3, '\0');  // no character of the code page takes more
    char* in = const_cast<char*>(cp437.data());
    std::size_t inLeft = cp437.size();
    char* out = utf8.data();
    std::size_t outLeft = utf8.size();
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        return cp437;  // cannot happen for a single-byte code page; keep the bytes then
    }
    utf8.resize(utf8.size() - outLeft);
    return utf8;
}

}  // namespace qw::pc
