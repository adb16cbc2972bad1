// How the services report a failure, one way throughout:
//
//  - A failure the caller can meet in normal use (a file missing, unreadable or refused, a
//    folder that cannot be made, no audio device) comes back as a value: a Result<T> holds
//    either what was asked for or a Failure, whose message says what went wrong in a few plain
//    words and names the file or device ("cannot write /home/ann/.local/share/tarvik/tarvik.ini:
//    No space left on device"). A Status is a Result with nothing to give back.
//  - Services do not print. The program decides what the player is told, and tells it through
//    note() (report.h), which puts the program's own name in front.
//  - Exceptions are for what cannot go on at all (a picture that cannot be decoded stops the
//    game, see tk::PictureError) and for faults of the program itself; each program's main has
//    one place that catches them.
//
//   svc::Result<std::string> text = svc::read_regular_file(path, limit);
//   if (!text) svc::note(text.error());
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace svc {

struct Failure {
    std::string message;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !ok(): what went wrong.
    const std::string& error() const { return std::get<1>(v_).message; }
    const Failure& failure() const { return std::get<1>(v_); }

private:
    std::variant<T, Failure> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }

    // Only when !ok(): what went wrong.
    const std::string& error() const { return failure_->message; }
    const Failure& failure() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

using Status = Result<void>;

// The failure of a step, in the usual words: fail("cannot write " + path, errno_text).
inline Failure fail(std::string what, const std::string& why)
{
    if (!why.empty()) what += ": " + why;
    return Failure{std::move(what)};
}

}  // namespace svc
