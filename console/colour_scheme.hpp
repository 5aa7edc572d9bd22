// The colour record set at start-up and read by the pop-up modules.
#pragma once

namespace qw {

struct ColourScheme {
    int adapter = 0;
    int boxAttr = 0;
    int boxTextAttr = 0;
    int barAttr = 0;
    int screenAttr = 0;
};

}  // namespace qw
