// How a stage tells the driver that it failed.
//
// A function that can fail returns a Status (values it produces come back
// through its parameters).  The code that meets the fault writes the
// message, the exact text the user is to read, but neither prints it nor
// ends the process: it returns the Status, every caller passes a failed
// one up unchanged, and the program's entry point prints the message on
// standard error and ends the run with status 1.  Warnings, which let the
// run go on, are still printed where they arise.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>

class [[nodiscard]] Status {
public:
    // Success.
    Status() = default;

    // A failure with the given message (printed as it stands, so it
    // carries its own line ends).
    static Status failure(std::string message)
    {
        Status s;
        s.failed_ = true;
        s.message_ = std::move(message);
        return s;
    }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    const std::string& message() const { return message_; }

private:
    bool failed_ = false;
    std::string message_;
};

// A failure whose message is formatted as printf would print it.
[[gnu::format(printf, 1, 2)]] inline Status failure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return Status::failure(std::move(text));
}

// Both outcomes in one: a failure when either failed, its message the
// messages of both in order (a success adds nothing).  For a stage that
// tries two things, or that adds its own line to a failure it passes up.
inline Status joined(const Status& first, const Status& second)
{
    if (first && second) return Status();
    return Status::failure((first ? std::string() : first.message()) + (second ? std::string() : second.message()));
}
