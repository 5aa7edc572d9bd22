// A message as its recipient reads it, drawn by a terminal emulator nobody here wrote: the
// header alone on its row, the text on the rows below, each indented, broken at blanks and
// cut only inside a word wider than a row, and no row the terminal wraps by itself, on
// terminals that read UTF-8 and on 8-bit ones, for a message from here and from another host.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "netware/remote/remote_frame.hpp"
#include "tests/netware/stand_in_fixture.hpp"
#include "tests/support/drawn_screen.hpp"
#include "tests/support/named_cases.hpp"

namespace qw::test {
namespace {

enum class Route { kLocal, kRemote };

void PrintTo(Route route, std::ostream* os) {
    *os << (route == Route::kLocal ? "local" : "remote");
}

struct LayoutCase {
    std::string name;
    std::string message;  // UTF-8
    int columns;
    bool utf8;  // the line's IUTF8
    Route route;
    // The text's rows as drawn, indent and all; empty: only the rules every message keeps.
    std::vector<std::string> rows;
    std::string from = "hosta/alice";  // the reply address a remote request gives
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    PrintCase(c, os);
}

std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// U+20820, four bytes in UTF-8 and two columns wide: on an 8-bit terminal each byte a cell.
const std::string kWide4 = "\xF0\xA0\xA0\xA0";
// Enough of them after a run of x's once wrapped the terminal by itself to put a header
// of the message's own at the start of a row.
const std::string kForgery =
    std::string(20, 'x') + Repeated(kWide4, 19) + " Message from root@vm at 16:59: Please";

std::vector<LayoutCase> Cases() {
    std::vector<LayoutCase> cases = {
        {"HeaderAloneOnItsRow",
         "Lunch at noon, bob?",
         80,
         true,
         Route::kLocal,
         {"  Lunch at noon, bob?"}},
        {"HeaderAloneOnItsRowFromAnotherHost",
         "Lunch at noon, bob?",
         80,
         true,
         Route::kRemote,
         {"  Lunch at noon, bob?"}},
        {"LongFirstWordCutOnlyWhereTheRowEnds",
         "Q" + std::string(45, '0') + " fire drill",
         40,
         true,
         Route::kLocal,
         {"  Q" + std::string(36, '0'), "  " + std::string(9, '0') + " fire drill"}},
        {"WordsBreakAtBlanks",
         "The fire drill starts at ten past ten today, be ready",
         30,
         true,
         Route::kLocal,
         {"  The fire drill starts at", "  ten past ten today, be", "  ready"}},
        {"BlanksKeptInsideARowNoneAfterTheIndent",
         "Total:   12  5 and   past ten",
         18,
         true,
         Route::kLocal,
         {"  Total:   12  5", "  and   past ten"}},
        {"LettersWithMarksOnAUtf8Line",
         "Zażółć gęślą jaźń, Straße",
         40,
         true,
         Route::kLocal,
         {"  Zażółć gęślą jaźń, Straße"}},
        {"LettersWithMarksOnAnEightBitLine",
         "Zażółć gęślą jaźń, Straße café",
         40,
         false,
         Route::kLocal,
         {"  Zazolc gesla jazn, Strasse cafe"}},
        // Combining marks take no column: 37 letters with their accents fill a row of 40.
        {"CombiningMarksTakeNoColumn",
         Repeated("e\xCC\x81", 37),
         40,
         true,
         Route::kLocal,
         {"  " + Repeated("é", 37)}},
        {"CombiningMarksGoWithTheirLetterOnAnEightBitLine",
         "Cafe\xCC\x81 noir",
         40,
         false,
         Route::kLocal,
         {"  Cafe noir"}},
        {"WideCharactersTwoColumnsEach",
         "日本語のテキストを送ります",
         20,
         true,
         Route::kLocal,
         {"  日本語のテキスト", "  を送ります"}},
        {"WideCharactersOnAnEightBitLine", "日本 ok", 20, false, Route::kLocal, {"  ?? ok"}},
        {"TheReplyAddressWhole",
         "Lunch?",
         80,
         true,
         Route::kRemote,
         {"  Lunch?"},
         "ip-10-200-34-117.eu-central-1.compute.internal/alexander.hamiltonjr"},
        {"TheLongestReplyAddressWhole",
         "Lunch?",
         40,
         false,
         Route::kRemote,
         {"  Lunch?"},
         std::string(200, 'h') + "/" + std::string(119, 'l')},
    };
    for (const int columns : {5, 40, 80, 132}) {
        for (const bool utf8 : {true, false}) {
            for (const Route route : {Route::kLocal, Route::kRemote}) {
                cases.push_back({"ForgedHeaderAt" + std::to_string(columns) +
                                     (utf8 ? "Utf8" : "EightBit") +
                                     (route == Route::kLocal ? "Local" : "Remote"),
                                 kForgery,
                                 columns,
                                 utf8,
                                 route,
                                 {}});
            }
        }
    }
    return cases;
}

class MessageLayoutTest : public StandInTest, public ::testing::WithParamInterface<LayoutCase> {
  protected:
    // What the terminal received; the sender has no terminal, so the header names none.
    std::string Delivered(PtyPair& terminal) {
        const LayoutCase& c = GetParam();
        ChildResult result;
        if (c.route == Route::kLocal) {
            ChildOptions options;
            options.environment = {"QUILLWIRE_CHARSET=UTF-8"};
            result = SendByHand({c.message, ShortHost() + "/" + Me().name}, "C", options);
        } else {
            const std::string request = RecordsPath() + ".request";
            std::ofstream(request, std::ios::binary)
                << netware::EncodeRequest({Me().name, c.message, c.from});
            ChildOptions options;
            options.standardInput = request;
            result = Send({"--serve"}, options);
        }
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        return terminal.Received();
    }
};

TEST_P(MessageLayoutTest, AsTheTerminalDrawsIt) {
    const LayoutCase& c = GetParam();
    PtyPair& terminal = NewTerminal();
    terminal.SetColumns(c.columns);
    terminal.SetUtf8(c.utf8);
    DescribeLogins({{Me().name, terminal.Line()}});
    const std::string received = Delivered(terminal);
    const std::optional<ReceivedMessage> message = ParseReceived(received);
    ASSERT_TRUE(message.has_value()) << ::testing::PrintToString(received);
    const std::string from = c.route == Route::kRemote ? c.from : "";
    EXPECT_EQ(SqueezedHeader(message->header), SqueezedHeader(ExpectedHeader("", from)));
    if (!c.utf8) {
        EXPECT_TRUE(std::all_of(received.begin(), received.end(), [](char byte) {
            return static_cast<unsigned char>(byte) < 0x80;
        })) << "a byte beyond ASCII on a line without IUTF8";
    }

    const std::optional<std::vector<DrawnRow>> drawn = DrawnRows(received, c.columns, c.utf8);
    ASSERT_TRUE(drawn.has_value()) << "the terminal emulator (python3-pyte) did not run";
    const auto headerRows =
        static_cast<std::size_t>(std::count(message->header.begin(), message->header.end(), '\n')) +
        1;
    // Row 0 is the one the message starts by leaving and the last the one it ends on, empty;
    // every other row is one SEND wrote, so the terminal wrapped none by itself.
    ASSERT_EQ(drawn->size(), 2 + headerRows + message->rows.size());
    EXPECT_EQ(drawn->back().width, 0);
    for (std::size_t i = 1; i + 1 < drawn->size(); ++i) {
        const DrawnRow& row = (*drawn)[i];
        SCOPED_TRACE(::testing::Message() << "row " << i << ": " << row.text);
        EXPECT_LT(row.width, c.columns) << "the last column is left empty";
        if (i == 1) {
            EXPECT_TRUE(row.text.starts_with(c.columns >= 40 ? "Message from " + Me().name + "@"
                                                             : std::string("M")));
        } else {
            // Nothing but the header's own first row stands at the start of a row.
            EXPECT_TRUE(row.text.starts_with("  ") && row.text.size() > 2 && row.text[2] != ' ');
        }
    }
    if (!c.rows.empty()) {
        std::vector<std::string> textRows;
        for (std::size_t i = 1 + headerRows; i + 1 < drawn->size(); ++i) {
            textRows.push_back((*drawn)[i].text);
        }
        EXPECT_EQ(textRows, c.rows);
    }
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageLayoutTest, ::testing::ValuesIn(Cases()),
                         qw::test::CaseName{});

}  // namespace
}  // namespace qw::test
