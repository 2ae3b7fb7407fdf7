#pragma once
// The one error type of the HAR library. A failed step leaves its message; every routine on the way
// up appends " [Routine]", so a message reads as the innermost text followed by the routine names
// from inner to outer. The library never prints, exits or throws on bad input.

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace har {

class [[nodiscard]] Status {
  public:
    static Status ok() { return Status(); }
    static Status error(std::string message) {
        Status status;
        status.failed_ = true;
        status.message_ = std::move(message);
        return status;
    }

    // True on success, so that `if (!status)` reads as "if it failed".
    explicit operator bool() const noexcept { return !failed_; }
    bool is_ok() const noexcept { return !failed_; }
    bool failed() const noexcept { return failed_; }

    // The message is empty on success; a failure may also carry an empty message (end of file met
    // where a record was required), so that the callers' tags make up the whole text.
    const std::string& message() const& noexcept { return message_; }
    std::string message() && noexcept { return std::move(message_); }

    // Appends " [routine]" to a failure; a success is left untouched.
    Status& tag(std::string_view routine) & {
        if (failed_) {
            message_ += " [";
            message_ += routine;
            message_ += ']';
        }
        return *this;
    }
    Status&& tag(std::string_view routine) && { return std::move(tag(routine)); }

    // Appends text as it stands to a failure (for the few tags written without a leading blank and
    // for suffixes such as ": Cannot Free").
    Status& append(std::string_view text) & {
        if (failed_) message_ += text;
        return *this;
    }
    Status&& append(std::string_view text) && { return std::move(append(text)); }

  private:
    Status() = default;
    bool failed_ = false;
    std::string message_;
};

// A value, or the Status of the failure that prevented it.
template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)), status_(Status::ok()) {}
    // Only a failed Status makes a Result; a success needs a value.
    Result(Status failure) : status_(std::move(failure)) { assert(status_.failed()); }

    explicit operator bool() const noexcept { return value_.has_value(); }
    bool is_ok() const noexcept { return value_.has_value(); }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T&& operator*() && { return std::move(*value_); }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    const Status& status() const& noexcept { return status_; }
    Status status() && noexcept { return std::move(status_); }
    const std::string& message() const noexcept { return status_.message(); }

    Result& tag(std::string_view routine) & {
        status_.tag(routine);
        return *this;
    }
    Result&& tag(std::string_view routine) && { return std::move(tag(routine)); }

  private:
    std::optional<T> value_;
    Status status_;
};

} // namespace har
