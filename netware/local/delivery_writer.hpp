// The writing side of a delivery: the message put on each opened terminal as it comes, a
// terminal that does not take it at once set aside and finished after the others, and one
// report line a terminal, in the order the terminals came.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "netware/local/late_terminals.hpp"
#include "netware/local/send_delivery.hpp"
#include "netware/local/terminal_text.hpp"

namespace qw::netware {

// Lines that are filled in any order and printed in the order their places were taken, a
// terminal reached on one stream and one not reached on the other.
class OrderedLines {
  public:
    explicit OrderedLines(const DeliveryReports& out) : out_(out) {}
    std::size_t Reserve();
    // Prints every line whose turn has come.
    void Fill(std::size_t place, std::string line, bool reached);

  private:
    struct Line {
        std::string text;
        bool reached;
    };
    const DeliveryReports& out_;
    std::deque<std::optional<Line>> waiting_;
    std::size_t first_ = 0;  // the place of waiting_.front()
};

class DeliveryWriter {
  public:
    DeliveryWriter(const Message& message, const DeliveryReports& report);
    DeliveryWriter(const DeliveryWriter&) = delete;
    DeliveryWriter& operator=(const DeliveryWriter&) = delete;

    // Writes to one opened terminal (or reports why it was not opened).
    void Write(Opened opened);
    // Finishes the terminals set aside, within the bound from now, and reports them; true
    // when someone got the message.
    bool Finish();

  private:
    // The bytes this terminal gets: rows for its width, in what its line reads.
    Delivery MessageFor(int terminal, std::string_view& bytes);
    void Settle(std::size_t place, const Opened& opened);

    const Message& message_;
    TerminalCharset setting_;
    // The message as each kind of terminal gets it: most share a width and character set.
    std::map<std::pair<TerminalCharset, int>, std::string> made_;
    OrderedLines report_;
    const DeliveryReports& out_;
    std::map<std::size_t, Opened> setAside_;  // their terminals wait in late_
    LateTerminals late_;
    bool reachedSomeone_ = false;
};

}  // namespace qw::netware
