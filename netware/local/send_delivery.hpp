// SEND's delivery on this host: whom a message is for, each terminal reached once, and a
// report line for each terminal.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd/unique_fd.hpp"
#include "netware/local/group_privilege.hpp"
#include "netware/local/login_records.hpp"
#include "netware/local/message_line.hpp"
#include "netware/local/terminal_delivery.hpp"
#include "netware/local/terminal_text.hpp"

namespace qw::netware {

// The group's exact name, EVERYONE: in any other case it is a login name (a login
// "everyone" is addressed alone).
bool IsEveryone(std::string_view name);

// A user or terminal name as the reports show it.
std::string ShownName(std::string_view name);

// The logins a message for name is for (a login name, or EVERYONE), each terminal of each
// user once, in a steady order.
std::vector<LoginRecord> Recipients(const std::vector<LoginRecord>& logins,
                                    const std::string& name);

// A terminal opened for one login, or why it could not be.
struct Opened {
    LoginRecord login;
    Delivery delivery;
    UniqueFd terminal;
    bool noAccount = false;
    bool needsTtyGroup = false;  // another user's terminal, and SEND not installed setgid
    uid_t owner = 0;             // the recipient's account, when there is one
};

// Another user's terminal that could not be opened for want of the tty group: the report
// says how to mend that rather than give the bare system error.
bool NeedsTtyGroup(const Delivery& delivery, uid_t recipient, uid_t caller, bool installedSetgid);

// "Message sent to USER on LINE", or "Message not sent to USER on LINE: why".
std::string DeliveryReport(const Opened& opened);

struct Message {
    Sender sender;
    std::string clock;
    CleanText text;
};

// Where the report lines go: a terminal reached, and one not reached (unbuffered, as
// standard error is).
struct DeliveryReports {
    std::ostream& sent;
    std::ostream& failed;
};

// Puts the message on every recipient's terminal and reports each on report; true when
// someone got it. With a group to hold (installed setgid) this process opens the terminals
// while it holds the group and a writer process that has given it up for good writes them
// and the report; without, each terminal is written as soon as it is open. A terminal that
// does not take the message at once holds up no other: it is finished after the others,
// within kLateTerminalsMs of the last, or reported as not taking output. The group is given
// up either way.
bool DeliverToRecipients(const std::vector<LoginRecord>& recipients, const Message& message,
                         GroupPrivilege& privilege, const DeliveryReports& report);

}  // namespace qw::netware
