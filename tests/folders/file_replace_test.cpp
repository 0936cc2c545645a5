// Replacing a kept file whole: the old file stays whole through every
// failing step and through a writer killed half way; the temporary file is
// made new beside it; the lock keeps a second writer out.
#include "folders/file_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;

// kOld is 15 bytes and kNew 29. Half of kNew, 14 bytes, is `[{"score": 7},`, which equals neither,
// so a torn file cannot pass for a whole one.
const std::string kOld = "[{\"score\": 7}]\n";
const std::string kNew = "[{\"score\": 7}, {\"score\": 9}]\n";

// Every name in the folder, for checking that no temporary file is left.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
    TempFolder folder;
    const std::string path = folder.file("scores.json");
    std::string reason;
    ASSERT_TRUE(replaceFile(path, kOld, reason)) << reason;
    EXPECT_EQ(readFile(path), kOld);
    ::chmod(path.c_str(), 0640);
    // 0640 is neither mkstemp's 0600 nor the usual 0644, so finding it afterwards shows that it
    // was taken over from the old file.
    ASSERT_TRUE(replaceFile(path, kNew, reason)) << reason;
    EXPECT_EQ(readFile(path), kNew);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"scores.json"});
}

TEST(ReplaceFile, ANewFileIsReadableByOthersAsTheUmaskAllows) {
    // mkstemp makes 0600; a camera file or a printed sheet the player shares
    // should get the usual permissions.
    TempFolder folder;
    // The umask belongs to the whole process, so it is put back before the first ASSERT, which
    // could leave the test early. Under 022 the usual 0666 becomes 0644.
    const mode_t before = ::umask(022);
    std::string reason;
    const bool written = replaceFile(folder.file("camera.yml"), kOld, reason);
    ::umask(before);
    ASSERT_TRUE(written) << reason;
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("camera.yml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(ReplaceFile, EveryFailingStepLeavesTheOldFileWholeAndNoTemporaryFile) {
    const struct {
        const char* name;
        bool failWrite, shortThenFail, failSync, failRename;
        const char* reasonHas;
    } cases[] = {
        {"the write fails at once", true, false, false, false, "writing the temporary file"},
        {"half written, then the disk is full", false, true, false, false, "No space"},
        {"the flush to the disk fails", false, false, true, false, "flushing the temporary"},
        {"the rename fails", false, false, false, true, "could not rename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.file("scores.json");
        folder.writeText("scores.json", kOld);
        // Start from the real calls, then swap in wrappers that fail where the row asks and
        // otherwise do the real work.
        FileCalls calls = FileCalls::system();
        int writes = 0;
        // In the short row the first call really writes 14 of the 29 bytes and returns 14, so
        // replaceFile has to come back for the rest, and that second call fails. The return type
        // is spelled out because -1 and the result of ::write have different types.
        calls.write = [&](int fd, const char* data, std::size_t size) -> long {
            ++writes;
            if (c.failWrite || (c.shortThenFail && writes > 1)) {
                // errno is set as a real failing call would set it, since the reason draws on it:
                // ENOSPC gives the "No space" the row looks for.
                errno = c.failWrite ? EIO : ENOSPC;
                return -1;
            }
            return ::write(fd, data, c.shortThenFail ? size / 2 : size);
        };
        calls.fsync = [&](int fd) {
            if (c.failSync) {
                errno = EIO;
                return -1;
            }
            return ::fsync(fd);
        };
        calls.rename = [&](const char* from, const char* to) {
            if (c.failRename) {
                errno = EXDEV;
                return -1;
            }
            return std::rename(from, to);
        };
        std::string reason;
        EXPECT_FALSE(replaceFile(path, kNew, reason, calls));
        EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << reason;
        // The reason names the temporary file, where the fault was.
        EXPECT_NE(reason.find(path + ".tmp-"), std::string::npos) << reason;
        EXPECT_EQ(readFile(path), kOld);
        // The temporary file must be gone on each of these paths, including the one where the
        // rename is refused after a complete write.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"scores.json"});
    }
}

TEST(ReplaceFile, TheNewFileIsOnTheDiskBeforeItTakesTheName) {
    TempFolder folder;
    std::vector<std::string> steps;
    FileCalls calls = FileCalls::system();
    // A second, untouched set: the wrappers pass the work on through it, as calling back through
    // `calls` would recurse without end.
    const FileCalls system = FileCalls::system();
    calls.write = [&](int fd, const char* data, std::size_t size) {
        steps.push_back("write");
        return system.write(fd, data, size);
    };
    calls.fsync = [&](int fd) {
        steps.push_back("fsync");
        return system.fsync(fd);
    };
    calls.rename = [&](const char* from, const char* to) {
        steps.push_back("rename");
        return system.rename(from, to);
    };
    std::string reason;
    ASSERT_TRUE(replaceFile(folder.file("camera.yml"), kNew, reason, calls)) << reason;
    // Renaming before the flush could, after a power cut, leave the name on a file whose data
    // never reached the disk. A single "write" is expected because the 29 bytes go out in one
    // call.
    EXPECT_EQ(steps, (std::vector<std::string>{"write", "fsync", "rename"}));
}

TEST(ReplaceFile, AWriterKilledHalfWayLeavesTheOldFileWhole) {
    TempFolder folder;
    const std::string path = folder.file("camera.yml");
    folder.writeText("camera.yml", kOld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileCalls calls = FileCalls::system();
        // The child dies by SIGKILL in the middle of the write, so no cleanup code or destructor
        // can run.
        calls.write = [](int fd, const char* data, std::size_t size) -> long {
            (void)!::write(fd, data, size / 2);
            ::kill(::getpid(), SIGKILL);
            return -1;
        };
        std::string reason;
        // Coming back from here means the kill did not happen; the child then exits with 0 and the
        // WIFSIGNALED check fails in the parent. _exit keeps the child from running the test
        // program's own exit handlers.
        replaceFile(path, kNew, reason, calls);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The names in the folder are not checked, since a killed process cannot remove its temporary
    // file.
    EXPECT_EQ(readFile(path), kOld);
}

TEST(ReplaceFile, NeverWritesThroughALinkLeftAtATemporaryName) {
    // An older game wrote through scores.json.tmp; a link planted there (or
    // at any name) must not lead the write to another file.
    TempFolder folder;
    const std::string path = folder.file("scores.json");
    folder.writeText("other.txt", "not yours\n");
    fs::create_symlink(folder.file("other.txt"), path + ".tmp");
    std::string reason;
    ASSERT_TRUE(replaceFile(path, kNew, reason)) << reason;
    EXPECT_EQ(readFile(folder.file("other.txt")), "not yours\n");
    EXPECT_EQ(readFile(path), kNew);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path)));
    // Each write takes a name of its own: the file written is new, not a link.
    FileCalls calls = FileCalls::system();
    std::vector<std::string> written;
    calls.write = [&](int fd, const char* data, std::size_t size) {
        char target[4096] = "";
        // On Linux /proc/self/fd/N is a link to the file open as N, which shows the name chosen
        // inside replaceFile. readlink adds no closing zero, so the length comes from its result.
        const ssize_t n =
            ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        written.push_back(std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0));
        return static_cast<long>(::write(fd, data, size));
    };
    ASSERT_TRUE(replaceFile(path, kOld, reason, calls));
    ASSERT_TRUE(replaceFile(path, kNew, reason, calls));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_NE(written[0], written[1]);
    // rfind with position 0 asks whether the text starts with the prefix. The kernel gives the
    // resolved path, so the temporary folder must not itself be reached through a link.
    EXPECT_EQ(written[0].rfind(path + ".tmp-", 0), 0u) << written[0];
}

TEST(ReplaceFile, AFolderOrAPipeAtTheNameIsLeftAlone) {
    const struct {
        const char* name;
        bool pipe;  // else a folder
    } cases[] = {{"a folder", false}, {"a named pipe", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.file("scores.json");
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        } else {
            fs::create_directory(path);
        }
        std::string reason;
        // rename() would quietly swap a pipe for the new file, so the refusal has to come from a
        // look at the type beforehand.
        EXPECT_FALSE(replaceFile(path, kNew, reason));
        EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
        EXPECT_EQ(c.pipe, fs::is_fifo(fs::symlink_status(path)));
        EXPECT_EQ(!c.pipe, fs::is_directory(fs::symlink_status(path)));
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"scores.json"});
    }
}

TEST(ReplaceFile, AMissingFolderIsAReasonNotACrash) {
    TempFolder folder;
    std::string reason;
    EXPECT_FALSE(replaceFile(folder.file("no/such/folder/camera.yml"), kNew, reason));
    EXPECT_NE(reason.find("could not create a temporary file"), std::string::npos) << reason;
}

// True when another process could take the lock on `path` right now.
bool lockIsFree(const std::string& path) {
    // A flock lock belongs to the open file, and a forked child shares its parent's descriptors,
    // lock included. The child therefore opens the lock file anew, to compete for it as an
    // unrelated process would.
    const pid_t child = ::fork();
    if (child == 0) {
        // Without O_CREAT a missing lock file counts as not free, so a true answer also shows that
        // the file is still there after release. LOCK_NB makes a held lock fail at once instead of
        // hanging the test, and the child's exit gives back the lock it took.
        const int fd = ::open(FileLock::lockPathOf(path).c_str(), O_RDWR);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileLock, KeepsAnotherProcessOutUntilReleased) {
    TempFolder folder;
    const std::string path = folder.file("scores.json");
    FileLock lock;
    std::string reason;
    ASSERT_TRUE(lock.acquire(path, reason)) << reason;
    EXPECT_TRUE(lock.held());
    EXPECT_FALSE(lockIsFree(path));
    lock.release();
    EXPECT_TRUE(lockIsFree(path));
    {
        // No release() here: leaving the block has to free the lock through the destructor.
        FileLock scoped;
        ASSERT_TRUE(scoped.acquire(path, reason)) << reason;
        EXPECT_FALSE(lockIsFree(path));
    }
    EXPECT_TRUE(lockIsFree(path));
}

TEST(FileLock, ALinkOrAPipeAtTheLocksNameIsRefusedWithoutWaiting) {
    const struct {
        const char* name;
        bool pipe;  // else a link to another file
    } cases[] = {{"a link to another file", false}, {"a named pipe", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder.file("scores.json");
        if (c.pipe) {
            // Opening a named pipe can block until the other end is opened, so a lock that waited
            // for that would hang the test here.
            ASSERT_EQ(::mkfifo(FileLock::lockPathOf(path).c_str(), 0644), 0);
        } else {
            folder.writeText("other.txt", "x");
            fs::create_symlink(folder.file("other.txt"), FileLock::lockPathOf(path));
        }
        FileLock lock;
        std::string reason;
        EXPECT_FALSE(lock.acquire(path, reason));
        EXPECT_FALSE(lock.held());
        // The reason must name the lock file, not the file it guards, as that is what stands in
        // the way.
        EXPECT_NE(reason.find(FileLock::lockPathOf(path)), std::string::npos) << reason;
    }
}

}  // namespace
}  // namespace quorvex
