#pragma once
// The program's one error type: a classic run-time error number with its description.
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace qb {

enum ErrorNumber : int {
    kErrInvalidCall = 5,
    kErrOverflow = 6,
    kErrOutOfMemory = 7,
    kErrSubscript = 9,
    kErrDivisionByZero = 11,
    kErrTypeMismatch = 13,
    kErrBadFileName = 52, // bad file name or number
    kErrFileNotFound = 53,
    kErrBadFileMode = 54,
    kErrFileAlreadyOpen = 55,
    kErrDeviceIO = 57,
    kErrFileExists = 58,
    kErrBadRecordLength = 59,
    kErrDiskFull = 61,
    kErrInputPastEnd = 62,
    kErrBadRecordNumber = 63,
    kErrTooManyFiles = 67,
    kErrPermissionDenied = 70,
    kErrPathFileAccess = 75,
    kErrPathNotFound = 76,
    kErrCancel = 32755, // the common dialog's Cancel
};

// The classic description for a number; a generic text for numbers without one.
std::string ErrorDescription(int number);

class RunTimeError : public std::runtime_error {
public:
    explicit RunTimeError(int number) : RunTimeError(number, ErrorDescription(number)) {}
    RunTimeError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const { return number_; }
    std::string description() const { return what(); }

private:
    int number_;
};

[[noreturn]] inline void RaiseError(int number) {
    throw RunTimeError(number);
}

// A value for a narrower integer type (a 32-bit index field, a Qt int): the value itself, or the overflow
// error (6) when it does not fit, never a value cut short.
template <std::integral To, std::integral From> [[nodiscard]] To Narrow(From value) {
    if (!std::in_range<To>(value))
        RaiseError(kErrOverflow);
    return static_cast<To>(value);
}

// Maps a failed system call's errno to the run-time error a user would understand.
[[noreturn]] void RaiseFromErrno(int err, int fallback);

} // namespace qb
