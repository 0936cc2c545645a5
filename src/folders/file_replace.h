// Files the player keeps (the best games, the camera file, a printed sheet)
// are replaced whole, never rewritten in place: the new contents go to a new
// file beside the old one, created for this write alone (a unique name,
// never through a link someone left there), are flushed to the disk, and
// only then renamed over the old file. Until that rename the old file stays
// whole, whatever happens to the program; after it the new one is complete.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace quorvex {

// The system calls a replacement makes, each with POSIX's meaning and
// return value (write: bytes written or -1; fsync and rename: 0 or -1, errno
// set). Tests put in their own to make one step fail, to stop half way, or
// to record the order of the steps.
struct FileCalls {
    std::function<long(int fd, const char* data, std::size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(const char* from, const char* to)> rename;

    static FileCalls system();
};

// Replaces `path` with `bytes` (its folder must exist). A link at `path` is
// itself replaced (callers that keep links resolve them first); a folder, a
// pipe or a device there is refused and left alone. The new file keeps
// the old one's permissions, or gets 0666 less the umask when there was
// none. False with `reason` (a few words, naming the temporary file when the
// fault was there) when any step fails; the temporary file is then removed
// and `path` is as it was.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& reason,
                 const FileCalls& calls = FileCalls::system());

// The file a link at `path` leads to, so that replacing it keeps the link
// leading to the new file; `path` itself when it is no link, or a link that
// leads nowhere (it is then replaced by the file).
std::string fileBehindLink(const std::string& path);

// An advisory lock (flock) held on `path` + ".lock" for this object's life,
// so that two running programs do not read-modify-replace one file at once.
// The lock file is opened without following a link and must be a regular
// file; it is left in place afterwards (removing it would race a waiter).
class FileLock {
  public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Waits for the lock on `path`; false with `reason` when the lock file
    // cannot be made or locked. A lock already held is released first.
    bool acquire(const std::string& path, std::string& reason);
    void release();
    bool held() const { return fd >= 0; }
    // The lock file of `path`.
    static std::string lockPathOf(const std::string& path) { return path + ".lock"; }

  private:
    int fd = -1;
};

}  // namespace quorvex
