#include "netware/local/message_line.hpp"

#include <algorithm>
#include <utility>

#include "base/cp437/utf8.hpp"
#include "netware/local/character_widths.hpp"
#include "netware/local/terminal_text.hpp"

namespace qw::netware {
namespace {

constexpr std::size_t kFieldCap = 32;
constexpr std::string_view kUnknownClock = "--:--";

struct Piece {
    std::string_view bytes;
    int columns = 0;
};

// One character of safe text and the columns it takes; a stray byte counts as wide.
Piece FirstCharacter(std::string_view text) {
    const base::utf8::Step step = base::utf8::Decode(text);
    if (step.kind != base::utf8::Step::Kind::Complete) return {text.substr(0, 1), 2};
    return {text.substr(0, step.length), DrawnColumns(step.character)};
}

int ColumnsOf(std::string_view word) {
    int columns = 0;
    while (!word.empty()) {
        const Piece piece = FirstCharacter(word);
        columns += piece.columns;
        word.remove_prefix(piece.bytes.size());
    }
    return columns;
}

// Rows as they fill: a word goes on the row when it fits, else on a new one; only a word
// wider than a whole row is cut, where the row ends.
class RowBuilder {
  public:
    RowBuilder(int usable, bool firstIndented) : usable_(usable) {
        if (firstIndented) Indent();
    }

    void AddWord(std::string_view word, std::string_view blanksBefore) {
        const int width = ColumnsOf(word);
        const int blanks = static_cast<int>(blanksBefore.size());
        if (hasText_ && column_ + blanks + width <= usable_) {
            Append(blanksBefore, blanks);
        } else if (hasText_) {
            NewRow();
        }
        while (!word.empty()) {
            const Piece piece = FirstCharacter(word);
            if (hasText_ && column_ + piece.columns > usable_) NewRow();
            Append(piece.bytes, piece.columns);
            hasText_ = true;
            word.remove_prefix(piece.bytes.size());
        }
    }

    std::string Rows() && { return std::move(rows_); }

  private:
    void Indent() {
        rows_ += kIndent;
        column_ = static_cast<int>(kIndent.size());
    }
    void NewRow() {
        rows_ += "\r\n";
        Indent();
        hasText_ = false;
    }
    void Append(std::string_view bytes, int columns) {
        rows_ += bytes;
        column_ += columns;
    }

    int usable_;
    std::string rows_;
    int column_ = 0;
    bool hasText_ = false;
};

std::string Header(const Sender& sender, std::string_view clockTime) {
    std::string header = "Message from " + PrintableName(sender.user, kFieldCap) + "@" +
                         PrintableName(sender.host, kFieldCap);
    if (!sender.terminal.empty()) header += " on " + PrintableName(sender.terminal, kFieldCap);
    // A time is always shown, so no two blanks meet before what follows it.
    const std::string clock = PrintableName(clockTime, kFieldCap);
    header += " at " + (clock.empty() ? std::string(kUnknownClock) : clock);
    if (!sender.claimedFrom.empty()) {
        header += " (sent from " + PrintableName(sender.claimedFrom, kReplyAddressCap) +
                  ", as the sender says)";
    }
    return header + " ...";
}

}  // namespace

std::string ClockTime(std::time_t when) {
    std::tm local{};
    char text[8] = {};
    if (localtime_r(&when, &local) == nullptr ||
        std::strftime(text, sizeof text, "%H:%M", &local) == 0) {
        return std::string(kUnknownClock);
    }
    return text;
}

bool WideEnough(int columns) {
    return columns <= 0 || columns >= kFewestColumns;
}

std::string BrokenIntoRows(std::string_view text, int columns, bool firstIndented) {
    // The last column stays empty: a terminal that wraps as soon as it is written still
    // leaves the row's end to SEND.
    RowBuilder rows((columns > 0 ? columns : kAssumedColumns) - 1, firstIndented);
    while (!text.empty()) {
        const std::size_t wordStart = std::min(text.find_first_not_of(' '), text.size());
        const std::size_t wordEnd = std::min(text.find(' ', wordStart), text.size());
        if (wordEnd > wordStart) {
            rows.AddWord(text.substr(wordStart, wordEnd - wordStart), text.substr(0, wordStart));
        }
        text.remove_prefix(wordEnd);
    }
    return std::move(rows).Rows();
}

std::string MessageLine(const Sender& sender, std::string_view clockTime,
                        std::string_view cleanText, int columns) {
    // CR LF first, so the header does not run on from whatever the terminal shows; CR LF
    // after each row, as the terminal may be in raw mode and add no CR of its own.
    return "\a\r\n" + BrokenIntoRows(Header(sender, clockTime), columns, false) + "\r\n" +
           BrokenIntoRows(cleanText, columns) + "\r\n";
}

}  // namespace qw::netware
