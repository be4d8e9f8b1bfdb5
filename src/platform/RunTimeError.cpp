#include "platform/RunTimeError.h"

#include <cerrno>

namespace qb {

std::string ErrorDescription(int number) {
    switch (number) {
    case kErrInvalidCall:
        return "Invalid procedure call";
    case kErrOverflow:
        return "Overflow";
    case kErrOutOfMemory:
        return "Out of memory";
    case kErrSubscript:
        return "Subscript out of range";
    case kErrDivisionByZero:
        return "Division by zero";
    case kErrTypeMismatch:
        return "Type mismatch";
    case kErrBadFileName:
        return "Bad file name or number";
    case kErrFileNotFound:
        return "File not found";
    case kErrBadFileMode:
        return "Bad file mode";
    case kErrFileAlreadyOpen:
        return "File already open";
    case kErrDeviceIO:
        return "Device I/O error";
    case kErrFileExists:
        return "File already exists";
    case kErrBadRecordLength:
        return "Bad record length";
    case kErrDiskFull:
        return "Disk full";
    case kErrInputPastEnd:
        return "Input past end of file";
    case kErrBadRecordNumber:
        return "Bad record number";
    case kErrTooManyFiles:
        return "Too many files";
    case kErrPermissionDenied:
        return "Permission denied";
    case kErrPathFileAccess:
        return "Path/File access error";
    case kErrPathNotFound:
        return "Path not found";
    case kErrCancel:
        return "Cancel was selected.";
    default:
        return "Application-defined or object-defined error";
    }
}

void RaiseFromErrno(int err, int fallback) {
    switch (err) {
    case ENOENT:
        RaiseError(kErrFileNotFound);
    case ENOTDIR:
        RaiseError(kErrPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        RaiseError(kErrPermissionDenied);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        RaiseError(kErrDiskFull);
    case EISDIR:
        RaiseError(kErrPathFileAccess);
    case EMFILE:
    case ENFILE:
        RaiseError(kErrTooManyFiles);
    case EIO:
        RaiseError(kErrDeviceIO);
    case ENAMETOOLONG:
        RaiseError(kErrBadFileName);
    default:
        RaiseError(fallback);
    }
}

} // namespace qb
