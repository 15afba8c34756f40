#pragma once

#include <QString>
#include <utility>
#include <variant>

// Why a routine failed, in words fit to show the user.
struct Failure {
    QString message;
};

// The outcome of a routine that can fail: its value, or the failure with its
// message. Callers decide how to show the message (a box, a line on stderr).
template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    // The message of a failure; empty on success.
    QString error() const { return ok() ? QString() : std::get<Failure>(state_).message; }

  private:
    std::variant<T, Failure> state_;
};

// A routine that returns nothing but can fail.
template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failure) : failed_(true), message_(std::move(failure.message)) {}

    static Result success() { return {}; }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    QString error() const { return message_; }

  private:
    bool failed_ = false;
    QString message_;
};

using Status = Result<void>;
