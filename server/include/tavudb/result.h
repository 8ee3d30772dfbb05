// Error values shared by the tavu-db libraries. Nothing in them throws across a
// module boundary: operations that can fail return a Status or a Result<T>.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace tavudb {

// An error with the HTTP status it maps to and a message meant for the client.
struct Error {
    int status = 500;
    std::string message;
};

inline Error badRequest(std::string message) {
    return Error{400, std::move(message)};
}

// Either a T or an Error.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}      // NOLINT: implicit by design
    Result(Error error) : state_(std::move(error)) {}  // NOLINT

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok() && "value() of a failed Result");
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok() && "value() of a failed Result");
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok() && "value() of a failed Result");
        return std::get<0>(std::move(state_));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const Error& error() const {
        assert(!ok() && "error() of a successful Result");
        return std::get<1>(state_);
    }

private:
    std::variant<T, Error> state_;
};

// A Result without a value.
class Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)), failed_(true) {}  // NOLINT
    static Status success() { return Status(); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(failed_ && "error() of a successful Status");
        return error_;
    }

private:
    Error error_;
    bool failed_ = false;
};

}  // namespace tavudb
