// The text field does not link the list window; the lists do.
#include "lists/VERTMENU.hpp"
