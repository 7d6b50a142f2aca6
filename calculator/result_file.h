// Saving the Result box: its lines as plain text, each ended by CR LF.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <string>

#include "text_input.h"

// The system calls a save makes where it can fail; a test replaces one of them to inject a
// failure (a full disk, an I/O error) at that step.
struct SaveCalls {
    ssize_t (*write)(int fd, const void* buffer, std::size_t count);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
SaveCalls SystemSaveCalls();

// Writes `lines` to `path`, replacing an existing file, so that the file holds either all
// of the old text or all of the new one, whatever happens: the text goes to a temporary
// file beside the target, which is flushed to the disk and then renamed over the target.
// The target keeps its permissions (and its owner where the system allows).  A symbolic
// link is followed, and the file it names is replaced.  A target that exists but is not a
// regular file (a terminal, /dev/null, a pipe) is written in place.
//
// On failure (no permission, the folder is gone, the disk is full, a file-size limit) the
// old file is unchanged, the temporary is removed, and CalcError("Cannot create file
// \"<path>\". <reason>") is thrown with the system's reason.
void SaveLines(const Lines& lines, const std::string& path);
void SaveLines(const Lines& lines, const std::string& path, const SaveCalls& calls);
