#include "folders/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace quorvex {

namespace {

// The process's umask, read without changing it (umask(2) can only be read
// by setting it, which would race other threads creating files).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8)) & 0777;
        }
    }
    return 022;
}

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself last: a folder whose entries are not synced may
// come back after a power cut without the new name. Some file systems refuse
// to sync a folder; the file's own data is on the disk by then, so that is
// not a failure.
void syncFolder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

FileCalls FileCalls::system() {
    FileCalls calls;
    calls.write = [](int fd, const char* data, std::size_t size) {
        return static_cast<long>(::write(fd, data, size));
    };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.rename = [](const char* from, const char* to) { return std::rename(from, to); };
    return calls;
}

bool replaceFile(const std::string& path, const std::string& bytes, std::string& reason,
                 const FileCalls& calls) {
    // A folder, a pipe or a device at the name is not a file we keep: the
    // rename would put the file in its place (a device node replaced, when
    // run as root), so it is left alone.
    struct stat there {};
    if (::lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
        reason = path + " is not a regular file";
        return false;
    }
    // mkostemp creates the name with O_EXCL: a link or a file someone left at
    // a temporary name is never written through, and two writers never share one.
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        reason = "could not create a temporary file " + pattern + " (" + std::strerror(errno) + ")";
        return false;
    }
    const std::string temporary(name.data());

    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)
                            ? (old.st_mode & 07777)
                            : (0666 & ~currentUmask());
    std::string failed;
    int error = 0;
    if (::fchmod(fd, mode) != 0) {
        failed = "setting the permissions of";
        error = errno;
    }
    std::size_t done = 0;
    while (failed.empty() && done < bytes.size()) {
        const long n = calls.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            failed = "writing";
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The data must be on the disk before the rename makes it the file:
    // else a crash right after could leave the new name on empty blocks.
    if (failed.empty() && calls.fsync(fd) != 0) {
        failed = "flushing";
        error = errno;
    }
    if (::close(fd) != 0 && failed.empty()) {
        failed = "closing";
        error = errno;
    }
    if (failed.empty() && calls.rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        reason =
            "could not rename " + temporary + " to " + path + " (" + std::strerror(error) + ")";
        ::unlink(temporary.c_str());
        return false;
    }
    if (!failed.empty()) {
        reason =
            failed + " the temporary file " + temporary + " failed (" + std::strerror(error) + ")";
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

std::string fileBehindLink(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        return path;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    const std::string target(resolved);
    std::free(resolved);
    return target;
}

FileLock::~FileLock() {
    release();
}

bool FileLock::acquire(const std::string& path, std::string& reason) {
    release();
    const std::string lockPath = lockPathOf(path);
    // O_NOFOLLOW: a link at the lock's name is refused, not followed to
    // create or lock another file; O_NONBLOCK: a named pipe there does not
    // hold the program at open.
    const int opened =
        ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (opened < 0) {
        reason = "could not open the lock file " + lockPath + " (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat info {};
    if (::fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(opened);
        reason = "the lock file " + lockPath + " is not a regular file";
        return false;
    }
    int result;
    do {
        result = ::flock(opened, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        reason = "could not lock " + lockPath + " (" + std::strerror(errno) + ")";
        ::close(opened);
        return false;
    }
    fd = opened;
    return true;
}

void FileLock::release() {
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        fd = -1;
    }
}

}  // namespace quorvex
