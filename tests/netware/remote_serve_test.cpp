// The remote side of SEND on its own: `SEND --serve` takes exactly one well-formed request
// from standard input and refuses anything else without delivering.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "netware/remote/remote_frame.hpp"
#include "stand_in_fixture.hpp"

namespace qw::test {
namespace {

using netware::DecodedRequest;
using netware::DecodeRequest;
using netware::EncodeRequest;
using netware::RemoteRequest;

std::string Field(const std::string& bytes) {
    return std::to_string(bytes.size()) + "\n" + bytes + "\n";
}

class ServeTest : public StandInTest {
  protected:
    // The unnamed ofstream is destroyed at the end of its own statement, so the frame is flushed
    // and closed before the child opens the file as standard input. Binary mode keeps control and
    // high bytes as given, and each call overwrites the last request. Send also sets
    // QUILLWIRE_CHARSET=CP437, yet the tests put UTF-8 in the frame and expect it to be read as
    // UTF-8.
    ChildResult Serve(const std::string& frame) {
        const std::string path = RecordsPath() + ".request";
        std::ofstream(path, std::ios::binary) << frame;
        ChildOptions options;
        options.standardInput = path;
        return Send({"--serve"}, options);
    }
};

TEST_F(ServeTest, DeliversAWellFormedRequestUnderItsOwnRules) {
    PtyPair& terminal = NewTerminal();
    DescribeLogins({{Me().name, terminal.Line()}});
    // Piece by piece: é becomes e, the direction override U+202E goes, the title sequence up to
    // BEL goes, "ok" stays, ESC[2J goes, the newline becomes a blank, and C2 9B (U+009B, the 8-bit
    // CSI) goes together with its "1m". That leaves "cafe ok !". The literal is split after \x9B
    // because the following 1 would otherwise be read as part of the hex escape.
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
        // Without IUTF8 one character may turn into two: ß gives "ss", while Ü gives U and the
        // frame lines give - and |. The double blank survives in both modes. The setting is
        // changed between two runs of the program, so it has to be read afresh from the terminal.
        SCOPED_TRACE(utf8 ? "IUTF8" : "no IUTF8");
        terminal.SetUtf8(utf8);
        EXPECT_EQ(Serve(EncodeRequest({Me().name, "Straße  Übung ─│", "hosta/alice"})).status, 0);
        EXPECT_EQ(MessageText(terminal.Received(), "", "hosta/alice"),
                  utf8 ? "Straße  Übung ─│" : "Strasse  Ubung -|");
    }

    // The message field holds five bytes and is well formed, but cleaning removes the escape
    // sequence and the 0x01 and leaves nothing. That is a failed send with status 1, unlike a
    // refused frame, which gives 2.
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
    // Each frame breaks one rule, and the text names the check that must catch it. Lengths are
    // strict decimal: "02" and "+2" are refused. "5\nhi\n" promises five bytes where three remain,
    // and "2\nhix" lacks the newline after its two bytes. Length is judged before content: 321
    // letters without a slash give "field too long", not "bad sender address". ED A0 80 would
    // decode to the surrogate U+D800, so it does not count as UTF-8.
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
        // The whole output is compared, so the version line must come first even when the request
        // is refused, with one line of explanation after it.
        EXPECT_EQ(served.status, 2);
        EXPECT_EQ(served.out, "quillwire-send 2\nSEND: request refused: " + why + "\n");
    }
    // Checked once after the loop: most frames name the account logged in on this terminal, so a
    // delivery from one of them would leave bytes here.
    EXPECT_EQ(terminal.Received(), "");
}

TEST(RemoteFrame, WhatIsEncodedDecodesToTheSame) {
    // The explicit length 9 keeps the NUL; without it the string would end after "b". The newline
    // and the NUL inside the message show that a field ends by its byte count, not at a delimiter.
    const RemoteRequest request{"EVERYONE", std::string("a\nb\0c \xE2\x82\xAC", 9), "a.example/al"};
    const DecodedRequest decoded = DecodeRequest(EncodeRequest(request));
    ASSERT_TRUE(decoded.request) << decoded.problem;
    EXPECT_EQ(decoded.request->name, request.name);
    EXPECT_EQ(decoded.request->message, request.message);
    EXPECT_EQ(decoded.request->from, request.from);
    // The exact bytes are fixed here because a round trip alone would still pass if encoder and
    // decoder changed together.
    EXPECT_EQ(EncodeRequest({"bob", "hi", "a/al"}), "quillwire-send 2\n3\nbob\n2\nhi\n4\na/al\n");
}

// What the sending side checks before it makes a request: an address the other end shows
// whole, or none is sent.
TEST(RemoteFrame, AReplyAddressIsTakenOnlyWhereItIsShownWhole) {
    // 200 + 1 + 119 makes 320 bytes, the longest address taken; one more letter makes 321 and is
    // refused.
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
        // Both ends must give the same verdict. If the sender's check were looser than the
        // decoder's, a request could leave this host only to be refused at the other end.
        EXPECT_EQ(netware::IsAnswerAddress(from), taken);
        EXPECT_EQ(DecodeRequest(EncodeRequest({"bob", "hi", from})).request.has_value(), taken);
    }
}

}  // namespace
}  // namespace qw::test
