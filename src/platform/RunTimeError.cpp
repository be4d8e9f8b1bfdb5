/*
 * Turns run-time error numbers into their classic descriptions, and a failed system call's errno
 * into a thrown RunTimeError. ErrorFromErrno picks the number and falls back to the caller's
 * number for any errno it does not list. RaiseFromErrno throws that number with its plain
 * description, while RaiseFromErrnoFor adds the quoted path for the two access errors only.
 */
#include "platform/RunTimeError.h"

#include <cerrno>

namespace qb {

// A number with no case here, such as 0 or any value outside ErrorNumber, gets the generic
// application-defined text instead of failing.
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

namespace {

// The run-time error a user would understand for a failed system call's errno.
int ErrorFromErrno(int err, int fallback) {
    // Several errnos share one number: EACCES, EPERM and EROFS all become 70, and ENOSPC, EDQUOT
    // and EFBIG all become 61 (Disk full).
    switch (err) {
    case ENOENT:
        return kErrFileNotFound;
    case ENOTDIR:
        return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kErrPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kErrDiskFull;
    case EISDIR:
        return kErrPathFileAccess;
    case EMFILE:
    case ENFILE:
        return kErrTooManyFiles;
    case EIO:
        return kErrDeviceIO;
    case ENAMETOOLONG:
        return kErrBadFileName;
    // Any errno not listed, EAGAIN for one, yields the caller's fallback, so the caller decides
    // that message.
    default:
        return fallback;
    }
}

} // namespace

// Always throws, and the description never names a path.
void RaiseFromErrno(int err, int fallback) {
    RaiseError(ErrorFromErrno(err, fallback));
}

void RaiseFromErrnoFor(int err, int fallback, const std::string& path) {
    const int number = ErrorFromErrno(err, fallback);
    // Only the access errors say which file: "File not found" and the rest keep the program's own words.
    if (number != kErrPermissionDenied && number != kErrPathFileAccess)
        throw RunTimeError(number, ErrorDescription(number));
    // Example: EACCES for "/tmp/x" gives 70 with "Permission denied: \"/tmp/x\"", while ENOENT
    // gives 53 with plain "File not found".
    throw RunTimeError(number, ErrorDescription(number) + ": \"" + path + "\"");
}

} // namespace qb
