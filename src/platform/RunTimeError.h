#pragma once
// The program's one error type: a classic run-time error number with its description.
#include <QString>
#include <concepts>
#include <cstdint>
#include <memory>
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

// Why a check refuses a choice, as its message box says it.
struct Refusal {
    QString text;
    QString title;
    bool critical = false; // the critical icon; otherwise the exclamation mark
};

class RunTimeError : public std::runtime_error {
public:
    explicit RunTimeError(int number) : RunTimeError(number, ErrorDescription(number)) {}
    RunTimeError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    // An error that finds, part way through a run, what a check before the run refuses: the user is shown
    // that check's refusal instead of the error's number.
    RunTimeError(int number, Refusal refusal)
        : std::runtime_error(ErrorDescription(number)), number_(number),
          refusal_(std::make_shared<const Refusal>(std::move(refusal))) {}
    int number() const { return number_; }
    std::string description() const { return what(); }
    // The refusal this error stands for, or null.
    const Refusal* refusal() const { return refusal_.get(); }

private:
    int number_;
    std::shared_ptr<const Refusal> refusal_; // shared: an exception's copy must not throw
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
// As RaiseFromErrno; where that is permission denied (70) or a path/file access error (75), its description
// names the file or folder path it concerns.
[[noreturn]] void RaiseFromErrnoFor(int err, int fallback, const std::string& path);

} // namespace qb
