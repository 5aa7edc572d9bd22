#include "base/cp437/utf8.hpp"

namespace qw::base::utf8 {

namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

struct Lead {
    std::size_t length;
    char32_t bits;
    char32_t minimum;  // smallest value that needs this length (rejects overlong forms)
};

Lead ClassifyLead(unsigned char byte) {
    if (byte < 0x80) return {1, byte, 0};
    if ((byte & 0xE0) == 0xC0) return {2, byte & 0x1Fu, 0x80};
    if ((byte & 0xF0) == 0xE0) return {3, byte & 0x0Fu, 0x800};
    if ((byte & 0xF8) == 0xF0) return {4, byte & 0x07u, 0x10000};
    return {0, 0, 0};
}

}  // namespace

Step Decode(std::string_view bytes) {
    const Step invalid{Step::Kind::Invalid, 0, 1};
    auto lead = ClassifyLead(static_cast<unsigned char>(bytes[0]));
    if (lead.length == 0) return invalid;
    char32_t value = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        if (i >= bytes.size()) return {Step::Kind::Incomplete, 0, 0};
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (!IsContinuation(byte)) return invalid;
        value = (value << 6) | (byte & 0x3Fu);
    }
    bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value < lead.minimum || surrogate || value > 0x10FFFF) return invalid;
    return {Step::Kind::Complete, value, lead.length};
}

void Append(std::string& out, char32_t c) {
    auto put = [&out](char32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

}  // namespace qw::base::utf8
