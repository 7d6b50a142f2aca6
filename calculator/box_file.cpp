#include "box_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

// Closes the descriptor it owns however the read ends.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::string ReadAll(int fd, ReadCall read_call) {
    if (read_call == nullptr) read_call = &::read;
    std::string text;
    std::size_t used = 0;
    // Regular files report their size: reserve it at once so a large box is read without
    // copying.  Anything else (a pipe, a terminal) grows by doubling.
    struct stat st {};
    std::size_t chunk = 64 * 1024;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        chunk = static_cast<std::size_t>(st.st_size) + 1;
    for (;;) {
        if (text.size() - used < chunk) text.resize(used + chunk);
        const ssize_t got = read_call(fd, text.data() + used, text.size() - used);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
        if (used == text.size()) chunk = text.size();  // full: double
    }
    text.resize(used);
    return text;
}

std::string ReadTextFile(const std::string& path, ReadCall read_call) {
    if (path == "-") return ReadAll(STDIN_FILENO, read_call);
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) throw std::system_error(errno, std::generic_category());
    // A folder opens for reading; say so before reading, with the system's words.
    struct stat st {};
    if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode))
        throw std::system_error(EISDIR, std::generic_category());
    return ReadAll(fd.get(), read_call);
}

Lines SplitFileLines(std::string_view text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}
