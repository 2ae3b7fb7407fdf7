#pragma once
// The one error type of Polytint: a failure carries its message, worded for the user, and its kind,
// which decides who hears of it. Nothing here shows, prints or throws; exceptions are kept for
// programming errors (FatalErrorException in map_model.hpp).
#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace polytint {

enum class ErrorKind {
    // A file or text the user gave cannot be used: the window shows the message and goes on; an
    // unattended run writes it to standard error and ends with exit code 1.
    Input,
    // A file could not be written: the window's general error report, and the command stops; an
    // unattended run writes it to standard error and ends with exit code 1.
    Write,
    // Something the program cannot go on from: the map's label-point file cannot be read (the window
    // shows the message and keeps its map; an unattended run writes "Error: " and the message to
    // standard output and ends with exit code 1), or the window finds no working folder (it shows the
    // message and ends with exit code 1).
    Fatal,
};

class [[nodiscard]] Status {
  public:
    static Status Ok() { return Status(); }
    static Status Failure(ErrorKind kind, std::string message) {
        Status status;
        status.failed_ = true;
        status.kind_ = kind;
        status.message_ = std::move(message);
        return status;
    }
    static Status InputError(std::string message) { return Failure(ErrorKind::Input, std::move(message)); }
    static Status WriteError(std::string message) { return Failure(ErrorKind::Write, std::move(message)); }

    // True on success, so that `if (!status)` reads as "if it failed".
    explicit operator bool() const noexcept { return !failed_; }
    bool failed() const noexcept { return failed_; }
    // Meaningful only for a failure.
    ErrorKind kind() const noexcept { return kind_; }
    // Empty on success.
    const std::string& message() const noexcept { return message_; }

  private:
    Status() = default;
    bool failed_ = false;
    ErrorKind kind_ = ErrorKind::Input;
    std::string message_;
};

// A value, or the Status of the failure that prevented it.
template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)), status_(Status::Ok()) {}
    // Only a failed Status makes a Result; a success needs a value.
    Result(Status failure) : status_(std::move(failure)) { assert(status_.failed()); }

    explicit operator bool() const noexcept { return value_.has_value(); }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    const Status& status() const& noexcept { return status_; }
    Status status() && noexcept { return std::move(status_); }
    const std::string& message() const noexcept { return status_.message(); }

  private:
    std::optional<T> value_;
    Status status_;
};

} // namespace polytint
