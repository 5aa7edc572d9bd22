// Run-time errors and the meaning of the system's failures in error numbers.
#include "console/errors.hpp"

#include <cerrno>

namespace qw {

void RaiseError(int number) {
    throw RuntimeError(number);
}

int ErrorNumberFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return err::FileNotFound;
        case ENOTDIR:
            return err::PathNotFound;
        case EACCES:
        case EPERM:
            return err::PermissionDenied;
        case EROFS:
        case EISDIR:
            return err::PathFileAccess;
        case ENOSPC:
        case EDQUOT:
            return err::DiskFull;
        case EEXIST:
            return err::FileAlreadyExists;
        case ENAMETOOLONG:
            return err::BadFileName;
        case ENOMEM:
            return err::OutOfMemory;
        case EMFILE:  // no descriptor left to name a file by
        case ENFILE:
            return err::BadFileNameOrNumber;
        case ETIMEDOUT:
            return err::DeviceTimeout;
        case ENXIO:
        case ENODEV:
            return err::DeviceFault;
        default:
            return err::DeviceIoError;  // EIO and anything the table does not know
    }
}

}  // namespace qw
