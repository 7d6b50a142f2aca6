#include "result_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "calc_error.h"

namespace {

[[noreturn]] void ThrowCannotCreate(const std::string& path, int err) {
    std::string reason = std::strerror(err);
    // The dispatcher adds the final full stop; keep the system's sentence without it.
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    throw CalcError("Cannot create file \"" + path + "\". " + reason);
}

// The file a save replaces: `path`, or the file a symbolic link at `path` names.
std::string ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    // A link to nothing yet: the save replaces the link itself.
    return real ? std::string(real.get()) : path;
}

// Writes all of `text`, resuming after short writes and signals.  Returns 0 or the errno.
int WriteAll(const SaveCalls& calls, int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = calls.write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno ? errno : EIO;
        }
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// A name for the temporary file in the target's folder that no other save uses: the
// process id and a counter, retried while the name is taken.
std::string TemporaryName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + base + ".save-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(attempt);
}

void WriteInPlace(const std::string& path, const std::string& target, const std::string& text,
                  const SaveCalls& calls) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) ThrowCannotCreate(path, errno);
    const int err = WriteAll(calls, fd, text);
    const int closed = ::close(fd);
    if (err != 0) ThrowCannotCreate(path, err);
    if (closed != 0) ThrowCannotCreate(path, errno);
}

}  // namespace

SaveCalls SystemSaveCalls() {
    return {&::write, &::fsync, &::rename};
}

void SaveLines(const Lines& lines, const std::string& path) {
    SaveLines(lines, path, SystemSaveCalls());
}

void SaveLines(const Lines& lines, const std::string& path, const SaveCalls& calls) {
    // The whole text first: running out of memory here touches no file.
    std::string text;
    std::size_t total = 0;
    for (const auto& line : lines) total += line.size() + 2;
    text.reserve(total);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }

    const std::string target = ResolveTarget(path);
    struct stat old {};
    bool exists = false;
    if (::stat(target.c_str(), &old) == 0) {
        exists = true;
        if (S_ISDIR(old.st_mode)) ThrowCannotCreate(path, EISDIR);
        if (!S_ISREG(old.st_mode)) {
            WriteInPlace(path, target, text, calls);
            return;
        }
        // Renaming over a file needs only the folder's permission; a file its owner made
        // read-only is still refused, as writing it in place would be.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            ThrowCannotCreate(path, errno);
    } else if (errno != ENOENT) {
        ThrowCannotCreate(path, errno);
    }

    // A new file gets the usual permissions (0666 less the umask, applied by open); a
    // replaced one keeps its own.
    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0; ++attempt) {
        temporary = TemporaryName(target, attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100)) ThrowCannotCreate(path, errno);
    }
    auto fail = [&](int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        ThrowCannotCreate(path, err);
    };
    if (exists) {
        // Owner first: changing it clears the set-user-ID bits fchmod then restores.  Only
        // the superuser may give a file away, so a failure here is not an error.
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, -1, old.st_gid);
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) fail(errno);
    }
    if (const int err = WriteAll(calls, fd, text); err != 0) fail(err);
    if (calls.fsync(fd) != 0) fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) fail(errno);
    if (calls.rename(temporary.c_str(), target.c_str()) != 0) fail(errno);

    // Make the rename itself durable.  The new text is in place whatever this returns.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}
