// The remote side of SEND on its own: `SEND --serve` takes exactly one well-formed request
// from standard input and refuses anything else without delivering; `SEND --serve-run`
// takes one counted request after another and has each served by a SEND --serve of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "netware/remote/remote_frame.hpp"
#include "netware/remote/run_session_wire.hpp"
#include "tests/netware/stand_in_fixture.hpp"

namespace qw::test {
namespace {

using netware::DecodedRequest;
using netware::DecodeRequest;
using netware::EncodeRequest;
using netware::EncodeServed;
using netware::RemoteRequest;

// Builds one field by hand: the byte count in decimal, a newline, the bytes, a newline, so
// Field("hi") is "2\nhi\n" and Field("") is "0\n\n". The count is of bytes, not characters.
// Forming fields apart from EncodeRequest lets a test leave one out, repeat one or give one a
// value no valid request holds.
std::string Field(const std::string& bytes) {
    return std::to_string(bytes.size()) + "\n" + bytes + "\n";
}

// A request as the serving side of a run's session takes it: its length, then itself.
std::string Counted(const std::string& frame) {
    // Nothing closes the frame: the next count starts right after its last byte.
    // Counted("quillwire-send 9\n") is "17\nquillwire-send 9\n".
    return std::to_string(frame.size()) + "\n" + frame;
}

// Resumes one byte after the start of the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Runs SEND as the remote end would, with the frame as its whole standard input. The word chooses
// between serving one bare request and serving a run of counted ones; the frame must be built to
// suit it.
class ServeTest : public StandInTest {
  protected:
    ChildResult Serve(const std::string& frame, const std::string& word = "--serve") {
        // The same path serves every call in a test and is overwritten each time, so calls must
        // follow one another, not overlap.
        const std::string path = RecordsPath() + ".request";
        // The unnamed stream closes at the end of this statement, which puts the bytes in the file
        // before Send starts the program that reads it. A named stream still open at that point
        // could leave the child a short or empty request.
        std::ofstream(path, std::ios::binary) << frame;
        ChildOptions options;
        options.standardInput = path;
        return Send({word}, options);
    }
};

TEST_F(ServeTest, DeliversAWellFormedRequestUnderItsOwnRules) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    // The message mixes text with a direction override, a window title sequence, a screen clear
    // and a CSI in its two-byte UTF-8 form. Each sequence must go with its parameters, so the
    // title's "x" and the "1m" vanish too, and one blank is left where the newline stood. The
    // literal is split before "1m" because "\x9B1" would be read as one longer hex escape.
    const ChildResult served =
        Serve(EncodeRequest({Me().name,
                             "caf\xC3\xA9 \xE2\x80\xAE\x1b]0;x\x07ok\x1b[2J\n\xC2\x9B"
                             "1m!",
                             "hosta/alice"}));
    EXPECT_EQ(served.status, 0) << served.out;
    EXPECT_EQ(served.out,
              "quillwire-send 2\nMessage sent to " + Me().name + " on " + terminal.Line() + "\n");
    // The login here is checked (the one who runs this); where the sender says an answer
    // goes is shown as their word. The line has no IUTF8: ASCII alone.
    EXPECT_EQ(MessageText(terminal.Received(), "", "hosta/alice"), "cafe ok !");

    // This host's terminals decide, by their own lines, as for a local message.
    for (const bool utf8 : {true, false}) {
        SCOPED_TRACE(utf8 ? "IUTF8" : "no IUTF8");
        terminal.SetUtf8(utf8);
        // Two blanks in a row must survive in both modes. Without IUTF8 one character may become
        // two, as ß becomes "ss", and the box lines become "-" and "|".
        EXPECT_EQ(Serve(EncodeRequest({Me().name, "Straße  Übung ─│", "hosta/alice"})).status, 0);
        EXPECT_EQ(MessageText(terminal.Received(), "", "hosta/alice"),
                  utf8 ? "Straße  Übung ─│" : "Strasse  Ubung -|");
    }

    // Once the escape sequence and the control byte are removed nothing is left, so this counts as
    // empty. The request itself is well formed, hence status 1 and not the 2 of a refused one.
    const ChildResult nobody = Serve(EncodeRequest({"EVERYONE", "\x1b[1m\x01", "hosta/alice"}));
    EXPECT_EQ(nobody.status, 1);
    EXPECT_EQ(nobody.out, "quillwire-send 2\nSEND: the message is empty; nothing sent\n");
}

TEST_F(ServeTest, AnythingMalformedIsRefusedAndNothingDelivered) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    const std::string me = Field(Me().name);
    const std::string version = "quillwire-send 2\n";
    const std::string from = Field("hosta/alice");
    // A good frame is version, recipient, message, reply address; most cases spoil one part of it.
    // A length is plain digits, with no sign or leading zero. "5\nhi\n" promises five bytes where
    // three remain, and "2\nhix" has an "x" where the closing newline belongs. A missing address
    // shows up as a bad length, since the next count is not there. ED A0 80 encodes a surrogate,
    // which UTF-8 does not allow.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "not a request this SEND knows"},
        {"quillwire-send 1\n" + me + Field("hi"), "not a request this SEND knows"},
        {version + me, "bad field length"},
        {version + me + "02\nhi\n", "bad field length"},
        {version + me + "+2\nhi\n", "bad field length"},
        {version + me + "5\nhi\n", "field cut short"},
        {version + me + "2\nhix", "field cut short"},
        {version + me + Field("hi"), "bad field length"},
        {version + me + Field("hi") + from + "x", "bytes after the request"},
        {version + me + Field("hi") + from + Field("again"), "bytes after the request"},
        {version + Field("") + Field("hi") + from, "bad recipient name"},
        {version + Field("me x") + Field("hi") + from, "bad recipient name"},
        {version + Field("a/b") + Field("hi") + from, "bad recipient name"},
        {version + Field(std::string(65, 'a')) + Field("hi") + from, "field too long"},
        {version + me + Field(std::string(4097, 'a')) + from, "field too long"},
        {version + me + Field("caf\xE9") + from, "message is not UTF-8"},
        {version + me + Field("\xED\xA0\x80") + from, "message is not UTF-8"},
        {version + me + Field("hi") + Field(std::string(321, 'a')), "field too long"},
        {version + me + Field("hi") + Field("hosta"), "bad sender address"},
        {version + me + Field("hi") + Field("/alice"), "bad sender address"},
        {version + me + Field("hi") + Field("hosta/"), "bad sender address"},
        {version + me + Field("hi") + Field("a/b/c"), "bad sender address"},
        {version + me + Field("hi") + Field("host a/alice"), "bad sender address"},
        {version + me + Field("hi") + Field("hosta/al\x1b[2Jice"), "bad sender address"},
        // A header shows the address whole, as printable ASCII.
        {version + me + Field("hi") + Field("host\xC3\xA9/alice"), "bad sender address"},
        {std::string(9000, 'q'), "too long or not complete in time"},
    };
    for (const auto& [frame, why] : cases) {
        SCOPED_TRACE(why);
        const ChildResult served = Serve(frame);
        EXPECT_EQ(served.status, 2);
        // The version line comes first even when the request's own version is unknown or its input
        // is empty.
        EXPECT_EQ(served.out, "quillwire-send 2\nSEND: request refused: " + why + "\n");
    }
    // Read once after the loop, so a single byte delivered by any of the cases fails the test.
    EXPECT_EQ(terminal.Received(), "");
}

// Each request of a run's session gets its own SEND: its own report and status, in order,
// whatever the one before it was.
TEST_F(ServeTest, ARunsServingSideServesEachRequestOnItsOwn) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    const std::string sent = "Message sent to " + Me().name + " on " + terminal.Line() + "\n";
    // Four requests in one input: delivered, recipient not logged in, unknown version, delivered.
    // The third is counted correctly, so the session keeps its place and only the SEND serving
    // that request refuses it.
    const ChildResult served = Serve(
        Counted(EncodeRequest({Me().name, "first one", "hosta/alice"})) +
            Counted(EncodeRequest({"zed", "hi", "hosta/alice"})) + Counted("quillwire-send 9\n") +
            Counted(EncodeRequest({Me().name, "third one", "hosta/alice"})),
        "--serve-run");
    // The session's own status stays 0 although two requests failed; their 1 and 2 travel inside
    // the answers.
    EXPECT_EQ(served.status, 0) << served.out;
    EXPECT_EQ(served.out,
              "quillwire-serve 1\n" + EncodeServed(0, "quillwire-send 2\n" + sent) +
                  EncodeServed(
                      1, "quillwire-send 2\nUser zed is not logged in on " + ShortHost() + "\n") +
                  EncodeServed(2,
                               "quillwire-send 2\nSEND: request refused: not a request this "
                               "SEND knows\n") +
                  EncodeServed(0, "quillwire-send 2\n" + sent));
    // Short texts: each stands whole on its message's one row of text.
    const std::string received = terminal.Received();
    EXPECT_EQ(Occurrences(received, "first one"), 1U) << received;
    EXPECT_EQ(Occurrences(received, "third one"), 1U) << received;
    // One bell for each of the two delivered messages, and none for the two requests that failed.
    EXPECT_EQ(Occurrences(received, "\a"), 2U) << received;
}

// A session whose counting breaks ends there, delivering nothing more; one that ends
// between requests ends quietly.
TEST_F(ServeTest, ARunsServingSideEndsWhereItsInputIsNoRequest) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    const std::string request = EncodeRequest({Me().name, "hello", "hosta/alice"});
    struct EndCase {
        const char* name;
        std::string input;
        int status;
    };
    // Only input that stops before a count begins ends with 0. Putting "0" before a count such as
    // 52 makes it "052", which is refused although the value is the same. With a two-digit count,
    // the 20 bytes of the cut case hold the count, its newline and the 17-byte version line, so
    // the request stops before its first field.
    const std::vector<EndCase> cases = {
        {"no request at all", "", 0},
        {"no length", "x\n" + request, 2},
        {"a leading zero", "0" + Counted(request), 2},
        {"longer than any request", Counted(std::string(9000, 'q')), 2},
        {"cut short", Counted(request).substr(0, 20), 2},
        {"a length that never ends", std::string(40, '7'), 2},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult served = Serve(c.input, "--serve-run");
        EXPECT_EQ(served.status, c.status);
        // The greeting stands alone: a broken count gets no served answer, and the exit status is
        // what tells it from a quiet end.
        EXPECT_EQ(served.out, "quillwire-serve 1\n");
    }
    EXPECT_EQ(terminal.Received(), "");
}

TEST(RunSessionWire, AnswersAndResultsDecodeToWhatWasEncoded) {
    // The length is given because of the NUL inside; without it the string would end after "x", at
    // 18 bytes.
    const std::string output = std::string("quillwire-send 2\nx\0y\n", 20);
    const std::string served = EncodeServed(7, output);
    EXPECT_EQ(served, "quillwire-served 7 20\n" + output);
    const netware::Served whole = netware::TakeServed(served + "more", 1 << 20);
    ASSERT_TRUE(whole.status);
    EXPECT_EQ(*whole.status, 7);
    EXPECT_EQ(whole.output, output);
    // The trailing "more" stands for the start of whatever follows. It must be neither taken into
    // the output nor counted as consumed, or a reader would lose its place in the stream.
    EXPECT_EQ(whole.consumed, served.size());
    for (std::size_t cut = 0; cut < served.size(); ++cut) {
        const netware::Served part = netware::TakeServed(served.substr(0, cut), 1 << 20);
        // Every shorter prefix, the empty one included, is neither finished nor bad, which tells
        // the reader to wait for more bytes.
        EXPECT_FALSE(part.status || part.bad) << cut;
    }
    for (const std::string bad :
         {"quillwire-served x 2\nab", "quillwire-served 1 02\nab", "quillwire-served 256 2\nab",
          "quillwire-sent 1 2\nab", "quillwire-served 1 30\n"}) {
        SCOPED_TRACE(bad);
        // The last case is bad only because its 30 bytes exceed the limit of 16, and it is judged
        // on the header line alone; under a larger limit it would merely be unfinished.
        EXPECT_TRUE(netware::TakeServed(bad, 16).bad);
    }

    netware::SshRun run;
    run.started = true;
    run.status = 255;
    run.timedOut = true;
    run.out = "quillwire-send 2\n";
    run.err = "ssh: connect to host b: Connection refused\r\n";
    const std::optional<netware::SshRun> decoded =
        netware::DecodeRunResult(netware::EncodeRunResult(run));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->status, run.status);
    EXPECT_EQ(decoded->timedOut, run.timedOut);
    EXPECT_EQ(decoded->out, run.out);
    EXPECT_EQ(decoded->err, run.err);
    // A damaged result gives an empty optional, never a partly filled run. Lines with three
    // numbers and with five both fail, as does empty input.
    for (const std::string bad :
         {"unusable\n", "", "ran 0 0 1 0\n", "ran 0 2 0 0\n", "ran 0 0 0\n", "ran 0 0 0 0 0\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(netware::DecodeRunResult(bad));
    }
}

TEST(RemoteFrame, WhatIsEncodedDecodesToTheSame) {
    // Nine bytes: six up to the blank, NUL included, and three for the euro sign. The newline and
    // the NUL survive because a field is read by its count, not up to a delimiter.
    const RemoteRequest request{"EVERYONE", std::string("a\nb\0c \xE2\x82\xAC", 9), "a.example/al"};
    const DecodedRequest decoded = DecodeRequest(EncodeRequest(request));
    ASSERT_TRUE(decoded.request) << decoded.problem;
    EXPECT_EQ(decoded.request->name, request.name);
    EXPECT_EQ(decoded.request->message, request.message);
    EXPECT_EQ(decoded.request->from, request.from);
    // A round trip would still pass if encoder and decoder changed together; the literal bytes
    // hold the format itself in place.
    EXPECT_EQ(EncodeRequest({"bob", "hi", "a/al"}), "quillwire-send 2\n3\nbob\n2\nhi\n4\na/al\n");
}

// What the sending side checks before it makes a request: an address the other end shows
// whole, or none is sent.
TEST(RemoteFrame, AReplyAddressIsTakenOnlyWhereItIsShownWhole) {
    // 200 + 1 + 119 is 320 bytes, the longest address taken; the case with one more "l" makes 321
    // and is refused.
    const std::string longest = std::string(200, 'h') + "/" + std::string(119, 'l');
    const std::vector<std::pair<std::string, bool>> cases = {
        {"hosta/alice", true},
        {"ip-10-200-34-117.eu-central-1.compute.internal/alexander.hamiltonjr", true},
        {longest, true},
        {longest + "l", false},
        {"host\xC3\xA9/alice", false},
        {"hosta/al ice", false},
        {"hosta/", false},
        {"a/b/c", false},
    };
    for (const auto& [from, taken] : cases) {
        SCOPED_TRACE(from);
        EXPECT_EQ(netware::IsAnswerAddress(from), taken);
        // Name and message are valid throughout, so the address alone decides. Both checks must
        // agree: an address passed by the sender but refused by the decoder would cost the whole
        // message.
        EXPECT_EQ(DecodeRequest(EncodeRequest({"bob", "hi", from})).request.has_value(), taken);
    }
}

}  // namespace
}  // namespace qw::test
