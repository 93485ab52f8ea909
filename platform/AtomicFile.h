#pragma once
// Replacing a file so that a crash, a kill, a full disk or an error part-way
// never leaves it half written: the new bytes go to a temporary file beside
// the target (mode 0600), which is flushed to disk and only then renamed over
// the target; the folder is flushed after the rename, which makes the rename
// itself durable. Until the rename the old file stays as it was.
//
// Paths here are system paths, already resolved (see PathResolver.h).
#include <cstddef>
#include <string>

namespace platform {

struct AtomicWriteResult {
    int error = 0;          // errno of the step that failed; 0 on success
    bool replaced = false;  // the target holds the new bytes (true even when only the folder flush failed)
    explicit operator bool() const { return error == 0; }
};

// The whole of bytes as the new content of target.
AtomicWriteResult WriteFileAtomically(const std::string& target, const void* bytes, size_t size);

// The two halves, for writers that stream: CreateTemporaryBeside makes the
// temporary file (removing the ones a killed write left for the same
// target) and gives its descriptor and path; the writer writes, flushes it
// to disk (fsync) and closes it, then CommitTemporary renames it over the
// target and flushes the folder. DiscardTemporary removes it instead.
// CreateTemporaryBeside returns -1 with errno set on failure.
int CreateTemporaryBeside(const std::string& target, std::string& temporary);
AtomicWriteResult CommitTemporary(const std::string& temporary, const std::string& target);
void DiscardTemporary(const std::string& temporary);

}  // namespace platform
