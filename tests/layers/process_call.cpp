// A stand-in forking by itself, past base/process: refused by the scan of the sources.
#include <unistd.h>

int ForkedByItself() {
    return fork();
}
