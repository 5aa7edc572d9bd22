/*
 * Puts a message on terminals one after another and reports them in the order they came, though
 * some finish late. Write takes a place for the report line and then tries the terminal at once; a
 * busy one goes to late_, whose callback settles it under the same place. Settle turns an outcome
 * into its line. Finish must come last, since it settles what still waits and flushes both
 * streams.
 */
#include "netware/local/delivery_writer.hpp"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "base/environment/environment_names.hpp"
#include "netware/local/message_line.hpp"

namespace qw::netware {

std::size_t OrderedLines::Reserve() {
    waiting_.emplace_back();
    return first_ + waiting_.size() - 1;
}

// Filling place 1 before place 0 prints nothing; filling 0 then prints both. A place must be
// reserved and not yet printed, or at() throws.
void OrderedLines::Fill(std::size_t place, std::string line, bool reached) {
    waiting_.at(place - first_) = Line{std::move(line), reached};
    while (!waiting_.empty() && waiting_.front()) {
        const Line& next = *waiting_.front();
        // What is sent waits in its buffer; a failure (on an unbuffered stream) goes after
        // it, so the two keep their order where they meet.
        if (!next.reached) out_.sent.flush();
        (next.reached ? out_.sent : out_.failed) << next.text << "\n";
        waiting_.pop_front();
        ++first_;
    }
}

DeliveryWriter::DeliveryWriter(const Message& message, const DeliveryReports& report)
    : message_(message),
      setting_(CharsetFromSetting(std::getenv(environment::kTtyCharset))),
      report_(report),
      out_(report),
      late_(
          [this](std::size_t place, const Delivery& delivery) {
              // The entry is there because Write stores it before late_ gets the terminal; it is
              // erased only after Settle has read it.
              auto waited = setAside_.find(place);
              waited->second.delivery = delivery;
              Settle(place, waited->second);
              setAside_.erase(waited);
          },
          std::chrono::milliseconds(kLateTerminalsMs)) {}

Delivery DeliveryWriter::MessageFor(int terminal, std::string_view& bytes) {
    const std::optional<termios> modes = LineModes(terminal);
    if (!modes) return {DeliveryOutcome::kNotTerminal, 0};
    const int columns = TerminalColumns(terminal);
    if (!WideEnough(columns)) return {DeliveryOutcome::kTooNarrow, 0};
    const TerminalCharset charset = CharsetForTerminal(setting_, ReadsUtf8(*modes));
    // Two terminals of 80 columns and one character set share an entry. Map nodes do not move, so
    // bytes stays valid while other entries are added.
    auto [made, isNew] = made_.try_emplace({charset, columns});
    if (isNew) {
        made->second = MessageLine(message_.sender, message_.clock,
                                   TerminalBytes(message_.text.text, charset), columns);
    }
    bytes = made->second;
    return {DeliveryOutcome::kDelivered, 0};
}

void DeliveryWriter::Write(Opened opened) {
    const std::size_t place = report_.Reserve();
    if (!opened.noAccount && opened.delivery.outcome == DeliveryOutcome::kDelivered) {
        std::string_view rest;
        opened.delivery = MessageFor(opened.terminal.Get(), rest);
        if (opened.delivery.outcome == DeliveryOutcome::kDelivered) {
            opened.delivery = WriteNow(opened.terminal.Get(), rest);
        }
        if (opened.delivery.outcome == DeliveryOutcome::kBusy) {
            // The descriptor is taken out first: late_ owns it from here, while setAside_ keeps
            // what the report line needs. By now rest holds only the unwritten bytes.
            UniqueFd terminal = std::move(opened.terminal);
            setAside_.emplace(place, std::move(opened));
            late_.Add(place, std::move(terminal), std::string(rest));
            return;
        }
    }
    Settle(place, opened);
}

bool DeliveryWriter::Finish() {
    late_.Finish();
    out_.sent.flush();
    out_.failed.flush();
    return reachedSomeone_;
}

void DeliveryWriter::Settle(std::size_t place, const Opened& opened) {
    const bool reached =
        !opened.noAccount && opened.delivery.outcome == DeliveryOutcome::kDelivered;
    report_.Fill(place, DeliveryReport(opened), reached);
    reachedSomeone_ = reachedSomeone_ || reached;
}

}  // namespace qw::netware
