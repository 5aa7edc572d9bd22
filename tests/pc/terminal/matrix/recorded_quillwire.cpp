// The program as installed, writing beside its output every frame the terminal has been
// brought to, for the terminal matrix. The file named by QW_FRAME_LOG gets the code page's
// characters first: as Unicode ("cp437" and 256 code points in hex), as ASCII ("ascii") and
// as letters of the line-drawing set ("lines"); then one line a frame:
// the bytes written to the terminal by then, the cursor's row, column and visibility, then
// each cell's character and attribute as four hex digits, row by row.
#include <langinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/cp437/cp437.hpp"
#include "base/environment/environment_names.hpp"
#include "main/quillwire.hpp"
#include "pc/machine/display.hpp"
#include "pc/printer/printer.hpp"
#include "pc/terminal/terminal_host.hpp"

namespace {

// A line of the characters' forms: its name, then each of the 256 characters' in hex.
void WriteForms(std::FILE* log, const char* name, unsigned (*form)(std::uint8_t)) {
    std::fputs(name, log);
    for (int code = 0; code < 256; ++code)
        std::fprintf(log, " %x", form(static_cast<std::uint8_t>(code)));
    std::fputc('\n', log);
}

void WriteCodePage(std::FILE* log) {
    namespace cp437 = qw::base::cp437;
    WriteForms(log, "cp437",
               [](std::uint8_t c) { return static_cast<unsigned>(cp437::ToUnicode(c)); });
    // Where the locale is not UTF-8: the ASCII stand-ins, and the letters of the terminal's
    // line-drawing set (0: none).
    WriteForms(log, "ascii", [](std::uint8_t c) {
        return unsigned{static_cast<unsigned char>(cp437::ToAscii(c))};
    });
    WriteForms(log, "lines", [](std::uint8_t c) {
        return unsigned{static_cast<unsigned char>(cp437::LineDrawingLetter(c))};
    });
}

void WriteFrame(std::FILE* log, const qw::pc::Frame& frame, std::size_t written) {
    std::fprintf(log, "%zu %d %d %d ", written, frame.cursorRow, frame.cursorColumn,
                 frame.cursorVisible ? 1 : 0);
    for (const qw::pc::FrameCell& cell : frame.cells)
        std::fprintf(log, "%02x%02x", cell.ch, cell.attr);
    std::fputc('\n', log);
    std::fflush(log);
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = std::getenv("QW_FRAME_LOG");
    std::FILE* log = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (log == nullptr) {
        std::fputs("recorded_quillwire: QW_FRAME_LOG names no file to write\n", stderr);
        return 2;
    }
    WriteCodePage(log);
    qw::pc::Frame last{};
    std::size_t lastWritten = 0;
    auto observe = [&](const qw::pc::Frame& frame, std::size_t written) {
        const bool same = written == lastWritten && frame.cells == last.cells &&
                          frame.cursorRow == last.cursorRow &&
                          frame.cursorColumn == last.cursorColumn &&
                          frame.cursorVisible == last.cursorVisible;
        if (same) return;
        WriteFrame(log, frame, written);
        last = frame;
        lastWritten = written;
    };
    qw::ExitReport report;
    const char* printerSetting = std::getenv(qw::environment::kPrinter);
    const int status = qw::pc::RunOnTerminal(
        argc, argv, [&report] { return qw::QuillwireMain(report); },
        qw::pc::OpenPrinter(printerSetting ? printerSetting : ""), observe);
    qw::WriteExitReport(report, std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
    std::fclose(log);
    return status;
}
