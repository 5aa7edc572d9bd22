// The stand-ins' local side knows nothing of other hosts: the remote side builds on it.
#include "netware/remote/ssh_settings.hpp"
