// The user-list reader on its own: a pure function of the bytes.
#include "main/user_list_reader.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/headless_program.hpp"

namespace qw::test {
namespace {

using Names = std::vector<std::string>;

// Feeds listings to the parser as plain bytes and checks the table of names, the count and the
// error number. The first four lines are headings and give no names; each later line gives the
// characters in columns 13 to 27. The same bytes are also given to a reader in pieces, where
// Finish() must follow the last Feed(), and the table must equal that of a single parse.
const std::string kHeadings = "h1\r\nh2\r\nh3\r\n\r\n";

struct ReaderCase {
    std::string name;
    std::string bytes;
    Names names;  // without the unused element 0
    int errorNumber;
};

// Shown in the test list instead of the bytes of the case.
void PrintTo(const ReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class UserListReading : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(UserListReading, CutsTheNameColumns) {
    const ReaderCase& c = GetParam();
    UserList list = ParseUserList(c.bytes);
    EXPECT_EQ(list.errorNumber, c.errorNumber);
    // After an error the names are not looked at; only the number matters.
    if (c.errorNumber != 0) return;
    // Stepping past element 0 below is undefined on an empty vector, so the test must stop here
    // first.
    ASSERT_FALSE(list.names.empty());
    EXPECT_EQ(Names(list.names.begin() + 1, list.names.end()), c.names);
    // The count includes the unused element 0: two names give 3.
    EXPECT_EQ(list.userCount, static_cast<int>(c.names.size()) + 1);
}

// Fed in two pieces split anywhere, even inside a CR LF pair, the result is the same.
TEST_P(UserListReading, GivesTheSameWhateverThePieces) {
    const ReaderCase& c = GetParam();
    UserList whole = ParseUserList(c.bytes);
    // Both ends are included, so one of the two pieces is empty in the first and last round, and
    // an empty Feed() must change nothing.
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
        UserListReader reader;
        reader.Feed(std::string_view(c.bytes).substr(0, split));
        reader.Feed(std::string_view(c.bytes).substr(split));
        UserList pieces = reader.Finish();
        ASSERT_EQ(pieces.errorNumber, whole.errorNumber) << "split at " << split;
        ASSERT_EQ(pieces.names, whole.names) << "split at " << split;
    }
}

std::string Padded(const std::string& name) {
    // The name must have at most 15 characters: the subtraction is unsigned and would wrap to a
    // huge length otherwise.
    return name + std::string(15 - name.size(), ' ');
}

// A CR belongs to the line end only directly before LF: "A\r\r\n" keeps one CR, and a CR in the
// first twelve columns takes up a column. A line too short to reach column 13 still gives an
// entry, an empty name. Error 62 stands for input that ends too early: fewer than five lines, or a
// last line without LF. The NUL case passes its length, 12 + 3 + 2 = 17, because a plain literal
// would be cut at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Layouts, UserListReading,
    ::testing::Values(
        ReaderCase{"CrLf", Listing({"ALICE", "BOB"}), {Padded("ALICE"), Padded("BOB")}, 0},
        ReaderCase{"Lf", Listing({"ALICE", "BOB"}, "\n"), {Padded("ALICE"), Padded("BOB")}, 0},
        ReaderCase{"NoEndOnTheLastLineIsACutList", kHeadings + "123456789012ALICE", {}, 62},
        ReaderCase{
            "ShortAndBlankLines", kHeadings + "short\r\n\r\n123456789012X\r\n", {"", "", "X"}, 0},
        ReaderCase{"LongLineKeepsCharacters13To27",
                   kHeadings + "123456789012" + "ABCDEFGHIJKLMNOPQRSTUVWXYZ" +
                       std::string(5000, 'z') + "\r\n",
                   {"ABCDEFGHIJKLMNO"},
                   0},
        ReaderCase{"NulBytesAreContent",
                   kHeadings + std::string("\0\0\0\0\0\0\0\0\0\0\0\0A\0B\r\n", 17),
                   {std::string("A\0B", 3)},
                   0},
        ReaderCase{"ALoneCrIsContent", kHeadings + "123456789012A\rB\r\n", {"A\rB"}, 0},
        ReaderCase{"CrCountsAsAColumn", kHeadings + "12345678901\rABC\r\n", {"ABC"}, 0},
        ReaderCase{"CrBeforeCrLfIsContent", kHeadings + "123456789012A\r\r\nB\n", {"A\r", ""}, 0},
        ReaderCase{"CrAtTheVeryEndIsACutLineEnd", kHeadings + "123456789012A\r", {}, 62},
        ReaderCase{"CutInsideAName", kHeadings + "123456789012ROOT\r\n123456789012RT3A", {}, 62},
        ReaderCase{"HeadingsOnlyAreTooFew", kHeadings, {}, 62},
        ReaderCase{"ThreeLinesAreTooFew", "h1\nh2\nh3\n", {}, 62},
        ReaderCase{"Nothing", "", {}, 62}),
    CaseName{});

// The table holds every user line the file gives; the list command's size cap bounds it.
TEST(UserListLimits, TenThousandUsersAllFitAndAnEmptyLineIsOneMore) {
    const std::string tenThousand = Listing(NumberedUsers(10000));
    UserList all = ParseUserList(tenThousand);
    EXPECT_EQ(all.errorNumber, 0);
    ASSERT_EQ(all.userCount, 10001);
    ASSERT_EQ(all.names.size(), 10001u);
    // With element 0 unused, index and user number agree.
    EXPECT_EQ(all.names[101], Padded("USER101"));
    EXPECT_EQ(all.names[10000], Padded("USER10000"));

    // The added LF is a complete, empty line, so it counts as a user with an empty name and raises
    // the count from 10001 to 10002.
    UserList withEmpty = ParseUserList(tenThousand + "\n");
    EXPECT_EQ(withEmpty.errorNumber, 0);
    EXPECT_EQ(withEmpty.userCount, 10002);
    EXPECT_EQ(withEmpty.names.back(), "");
}

// Fed in pieces of every size the file may be read in, the table is the same.
TEST(UserListLimits, PiecesOfAnySizeGiveTheSameTable) {
    const std::string listing = Listing(NumberedUsers(1000), "\r\n");
    const UserList whole = ParseUserList(listing);
    // One byte at a time separates every CR from its LF, seven shifts the cuts through the lines,
    // and 4096 puts many lines into one piece.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        UserListReader reader;
        for (std::size_t at = 0; at < listing.size(); at += piece) {
            // substr() stops at the end of the listing, so the last piece may be shorter than the
            // others.
            reader.Feed(std::string_view(listing).substr(at, piece));
        }
        const UserList read = reader.Finish();
        EXPECT_EQ(read.names, whole.names) << "pieces of " << piece;
        EXPECT_EQ(read.userCount, 1001) << "pieces of " << piece;
    }
}

}  // namespace
}  // namespace qw::test
