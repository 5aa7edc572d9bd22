// The cell-level access of the screen and window routines is the console's own.
#include "console/cells.hpp"

int ProbeColumns() {
    return qw::console::Columns();
}
