// The console services know nothing of the main flow.
#include "main/quillwire.hpp"
