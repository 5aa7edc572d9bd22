/*
 * Turns message bytes into Unicode characters by one of three routes: code page 437, the UTF-8
 * decoder, or iconv for any other character set. MessageCharset gives the name that DecodeMessage
 * chooses the route by. Bytes that cannot be read become "?" on the UTF-8 and iconv routes, so one
 * bad byte does not lose the message.
 */
#include "netware/local/message_charset.hpp"

#include <iconv.h>
#include <langinfo.h>
#include <strings.h>

#include <cerrno>

#include "base/cp437/utf8.hpp"
#include "netware/local/command_line_characters.hpp"

namespace qw::netware {
namespace {

bool IsCodePage437(const std::string& charset) {
    for (const char* name : {"CP437", "IBM437", "437"}) {
        if (strcasecmp(charset.c_str(), name) == 0) return true;
    }
    return false;
}

bool IsUtf8(const std::string& charset) {
    return strcasecmp(charset.c_str(), "UTF-8") == 0 || strcasecmp(charset.c_str(), "UTF8") == 0;
}

class Converter {
  public:
    // Naming the byte order keeps iconv from writing a byte order mark first, and FromLittleEndian
    // relies on that order. A failed open gives -1, not null, which must not reach iconv_close.
    explicit Converter(const std::string& from) : handle_(iconv_open("UTF-32LE", from.c_str())) {}
    ~Converter() {
        if (Valid()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return handle_; }

  private:
    iconv_t handle_;
};

// The bytes AC 20 00 00 give U+20AC on a host of either byte order.
char32_t FromLittleEndian(const unsigned char* bytes) {
    return static_cast<char32_t>(bytes[0]) | static_cast<char32_t>(bytes[1]) << 8 |
           static_cast<char32_t>(bytes[2]) << 16 | static_cast<char32_t>(bytes[3]) << 24;
}

}  // namespace

// Not through iconv, whose modules cost a SEND more to load than the whole message to decode.
std::u32string Utf8Characters(std::string_view bytes) {
    std::u32string characters;
    while (!bytes.empty()) {
        const base::utf8::Step step = base::utf8::Decode(bytes);
        if (step.kind == base::utf8::Step::Kind::Incomplete) {
            characters += U'?';  // cut short at the end
            break;
        }
        characters += step.kind == base::utf8::Step::Kind::Complete ? step.character : U'?';
        bytes.remove_prefix(step.length);
    }
    return characters;
}

std::string MessageCharset(const char* setting) {
    // An empty setting counts as none.
    if (setting != nullptr && *setting != '\0') return setting;
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && *codeset != '\0' ? codeset : "ANSI_X3.4-1968";
}

std::optional<std::u32string> DecodeMessage(std::string_view bytes, const std::string& charset) {
    if (IsCodePage437(charset)) return Cp437Characters(bytes);
    if (IsUtf8(charset)) return Utf8Characters(bytes);
    const Converter converter(charset);
    if (!converter.Valid()) return std::nullopt;
    std::u32string characters;
    std::string in(bytes);
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    while (inLeft > 0) {
        unsigned char out[256];
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t outLeft = sizeof out;
        const std::size_t done = iconv(converter.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        // Kept at once, as growing characters below may change errno.
        const int error = errno;
        // What was converted before an error still counts, so it is taken before the error is
        // looked at.
        for (std::size_t at = 0; at + 4 <= sizeof out - outLeft; at += 4) {
            characters += FromLittleEndian(out + at);
        }
        // A full buffer (64 characters) is no fault: iconv has moved inPtr on, and the next round
        // goes on from there.
        if (done != static_cast<std::size_t>(-1) || error == E2BIG) continue;
        characters += U'?';  // a byte the character set does not hold, or one cut short
        // After EILSEQ one byte is skipped: in ASCII, "a", FF, "b" becomes "a?b". A sequence cut
        // short has nothing after it to read.
        if (error != EILSEQ) break;
        ++inPtr;
        --inLeft;
    }
    return characters;
}

}  // namespace qw::netware
