// The cell-level access of the screen and window routines is the console's own.
#include "console/internal/cells.hpp"

int ProbeColumns() {
    return qw::console::Columns();
}
