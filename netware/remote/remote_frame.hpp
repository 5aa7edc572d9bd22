// The request a SEND on another host is given on its standard input, and the first line of
// its answer. Nothing the user typed goes on the remote command line: only this frame.
//
//   quillwire-send 2 LF
//   LENGTH LF NAME LF        the login name or EVERYONE, 1 to 64 bytes, no blank or control
//   LENGTH LF MESSAGE LF     UTF-8 text, 0 to 4096 bytes
//   LENGTH LF FROM LF        where an answer goes, as the sender's side gives it:
//                            HOST/LOGIN, 3 to 320 bytes of printable ASCII, no blank,
//                            one "/"
//
// LENGTH is decimal without leading zeros; nothing may follow the last LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "netware/local/message_line.hpp"

namespace qw::netware {

inline constexpr std::string_view kSendFrameVersion = "quillwire-send 2";
inline constexpr std::string_view kListFrameVersion = "quillwire-userlist 1";
inline constexpr std::size_t kFrameNameCap = 64;
inline constexpr std::size_t kFrameMessageCap = 4096;
// The receiving header shows the whole address, so no more is taken than it shows.
inline constexpr std::size_t kFrameFromCap = kReplyAddressCap;
// A whole frame is never larger than this.
inline constexpr std::size_t kFrameCap = 4 * 1024 + 256 + kFrameFromCap;

struct RemoteRequest {
    std::string name;
    std::string message;  // UTF-8
    // The sender's host and login as the sending side claims them: nothing checks them.
    std::string from;
};

// HOST/LOGIN as a request takes it, to be shown whole at the other end: both parts
// printable ASCII without blank or "/", at most kFrameFromCap bytes in all.
bool IsAnswerAddress(std::string_view from);

std::string EncodeRequest(const RemoteRequest& request);

struct DecodedRequest {
    std::optional<RemoteRequest> request;
    std::string problem;  // why the frame was refused
};

DecodedRequest DecodeRequest(std::string_view frame);

}  // namespace qw::netware
