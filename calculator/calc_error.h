// The error a handler raises when it must end at once: a text that is not a number, a
// floating-point fault, a file that cannot be created.  The dispatcher reports its message
// followed by a full stop.  An error about box text may also say where that text is, so the
// window can show the user the place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// The place in a box of the text an error is about.
struct TextPlace {
    std::string box;        // the box's group title: "Matrix(A)", "Matrix(B)"
    std::int32_t line = 0;  // 1-based line of the box
    std::size_t begin = 0;  // byte offsets in that line (UTF-8) of the offending field or,
    std::size_t end = 0;    // for a line that is too long, of its fields beyond the columns
};

class CalcError : public std::runtime_error {
  public:
    explicit CalcError(const std::string& message)
        : std::runtime_error(message), message_(message) {}
    CalcError(const std::string& message, TextPlace place)
        : std::runtime_error(message), message_(message), place_(std::move(place)) {}

    // The whole message; unlike what(), it keeps any NUL byte a pasted field carried.
    const std::string& message() const { return message_; }
    // Where the offending text is, when the error is about a place in a box.
    const std::optional<TextPlace>& place() const { return place_; }

  private:
    std::string message_;
    std::optional<TextPlace> place_;
};
