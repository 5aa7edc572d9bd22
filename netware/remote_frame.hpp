// The request a SEND on another host is given on its standard input, and the first line of
// its answer. Nothing the user typed goes on the remote command line: only this frame.
//
//   quillwire-send 1 LF
//   LENGTH LF NAME LF        the login name or EVERYONE, 1 to 64 bytes, no blank or control
//   LENGTH LF MESSAGE LF     UTF-8 text, 0 to 4096 bytes
//
// LENGTH is decimal without leading zeros; nothing may follow the last LF.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qw::netware {

inline constexpr std::string_view kSendFrameVersion = "quillwire-send 1";
inline constexpr std::string_view kListFrameVersion = "quillwire-userlist 1";
inline constexpr std::size_t kFrameNameCap = 64;
inline constexpr std::size_t kFrameMessageCap = 4096;
// A whole frame is never larger than this.
inline constexpr std::size_t kFrameCap = 4 * 1024 + 256;

struct RemoteRequest {
    std::string name;
    std::string message;  // UTF-8
};

std::string EncodeRequest(const RemoteRequest& request);

struct DecodedRequest {
    std::optional<RemoteRequest> request;
    std::string problem;  // why the frame was refused
};

DecodedRequest DecodeRequest(std::string_view frame);

}  // namespace qw::netware
