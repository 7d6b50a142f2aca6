// Reading a box from a file: the whole text, then its lines.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <string>
#include <string_view>

#include "text_input.h"

// The system call that reads; a test passes one that fails part way.
using ReadCall = ssize_t (*)(int fd, void* buffer, std::size_t count);

// The whole content of the file descriptor `fd`, read until end of file.  A read error,
// even after part of the text arrived, throws std::system_error carrying the errno; running
// out of memory throws std::bad_alloc.  Reads interrupted by a signal are resumed.
std::string ReadAll(int fd, ReadCall read_call = nullptr);

// The whole content of the file `path` ("-" is standard input).  A file that cannot be
// opened, a folder, or a read error part way throws std::system_error with the system's
// reason.
std::string ReadTextFile(const std::string& path, ReadCall read_call = nullptr);

// Splits a file's text into box lines.  A line ends at LF, at CR LF, or at a CR on its own
// (files written on any system read alike); a final line end does not start a new line.
Lines SplitFileLines(std::string_view text);
