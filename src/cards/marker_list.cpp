// The marker file: one configured marker per line, "HEXCODE # SIZE ; comment".
#include "cards/marker_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>

#include "cards/game_cards.h"

namespace quorvex {

namespace {

constexpr const char* kOpenFailed = "readMarkerConfig: Could not open file!";
constexpr const char* kReadFailed = "readMarkerConfig: Could not read file!";
constexpr const char* kBadCode = "readMarkerConfig: Could not read marker code!";
constexpr const char* kBadSize = "readMarkerConfig: Could not read marker size!";
constexpr const char* kListedTwice = "readMarkerConfig: Marker code listed twice!";
constexpr const char* kNoMarkers = "readMarkerConfig: No markers listed!";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// Quoted field text is cut after this many characters.
constexpr size_t kQuotedChars = 40;

bool isBlank(char c) {
    // A carriage return before the line feed counts as a blank, so that
    // files written with CR LF line ends read as before.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// A field's text for a message: in quotes, control bytes shown as '?', long
// text cut short.
std::string quoted(const std::string& text) {
    std::string shown;
    for (char c : text.substr(0, kQuotedChars)) {
        shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    return "\"" + shown + (text.size() > kQuotedChars ? "...\"" : "\"");
}

// Where a relative file name was looked for: the working directory.
std::string describePath(const std::string& fileName) {
    if (!fileName.empty() && fileName[0] == '/') {
        return fileName;
    }
    char folder[4096];
    if (getcwd(folder, sizeof folder) == nullptr) {
        return fileName;
    }
    return fileName + " in " + folder;
}

[[noreturn]] void fail(const char* words, const std::string& why) {
    throw MarkerConfigError(std::string(words) + " (" + why + ")");
}

// The code field: hexadecimal digits, an optional 0x before them. Returns the
// code, or throws with `where` in front of the reason.
int parseCode(const std::string& field, const std::string& where) {
    const std::string text = trimmed(field);
    if (text.empty()) {
        fail(kBadCode, where + ": no code before '#'");
    }
    size_t digits = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
    if (digits == text.size()) {
        fail(kBadCode, where + ": " + quoted(text) + " is not a hexadecimal code");
    }
    long code = 0;
    for (; digits < text.size(); ++digits) {
        const char c = text[digits];
        int value = 0;
        if (c >= '0' && c <= '9') {
            value = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            value = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            value = c - 'A' + 10;
        } else {
            fail(kBadCode, where + ": " + quoted(text) + " is not a hexadecimal code");
        }
        // Past the range already: keep it there without overflowing.
        code = code > kMaxMarkerCode ? code : code * 16 + value;
    }
    if (code < 1 || code > kMaxMarkerCode) {
        fail(kBadCode, where + ": code " + text + " is not between 1 and ffff");
    }
    return static_cast<int>(code);
}

// The size field: a decimal number of metres.
float parseSize(const std::string& field, const std::string& where) {
    const std::string text = trimmed(field);
    if (text.empty()) {
        fail(kBadSize, where + ": no size after '#'");
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (*begin == '+') {
        ++begin;
    }
    float size = 0.0f;
    const std::from_chars_result parsed = std::from_chars(begin, end, size);
    const bool numeric = text.find_first_not_of("0123456789.eE+-") == std::string::npos;
    if (!numeric || parsed.ptr != end ||
        (parsed.ec != std::errc() && parsed.ec != std::errc::result_out_of_range)) {
        fail(kBadSize, where + ": " + quoted(text) + " is not a size");
    }
    if (parsed.ec == std::errc() && size == 0.0f) {
        fail(kBadSize, where + ": the size is 0");
    }
    if (parsed.ec != std::errc() || !std::isfinite(size) || size < kMinMarkerSizeMetres ||
        size > kMaxMarkerSizeMetres) {
        // The length as written, and in millimetres, which is how a card is
        // measured on paper.
        double metres = 0.0;
        std::string millimetres;
        if (std::from_chars(begin, end, metres).ec == std::errc()) {
            char shown[32];
            std::snprintf(shown, sizeof shown, "%g", metres * 1000.0);
            millimetres = std::string(" (") + shown + " mm)";
        }
        fail(kBadSize, where + ": " + text + " m" + millimetres + " is not between 5 mm and 1 m");
    }
    return size;
}

MarkerFileEntry parseLine(const std::string& line, const std::string& where) {
    const std::string text = trimmed(line);
    if (text.empty()) {
        fail(kBadCode, where + ": the line is blank");
    }
    if (text[0] == ';') {
        fail(kBadCode, where + ": a comment alone is not a marker");
    }
    MarkerFileEntry entry;
    const size_t hash = line.find('#');
    if (hash == std::string::npos) {
        // The code is the first word; with a valid one the size is what is missing.
        entry.code = parseCode(text.substr(0, text.find_first_of(" \t;")), where);
        fail(kBadSize, where + ": no '#' between the code and the size");
    }
    entry.code = parseCode(line.substr(0, hash), where);
    const size_t semicolon = line.find(';', hash + 1);
    entry.size =
        parseSize(line.substr(hash + 1, semicolon == std::string::npos ? std::string::npos
                                                                       : semicolon - hash - 1),
                  where);
    return entry;
}

std::string hexCode(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", code);
    return text;
}

}  // namespace

std::vector<MarkerFileEntry> parseMarkerConfig(const std::string& text,
                                               const std::string& fileName) {
    std::vector<MarkerFileEntry> entries;
    std::map<int, size_t> seen;  // every turn of a listed code -> its entry
    int lineNumber = 0;
    // Some editors start a UTF-8 text with a byte-order mark. It is invisible
    // in them, so it is no part of the first code; anywhere else it is text.
    size_t start = text.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0
                       ? kUtf8ByteOrderMark.size()
                       : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        ++lineNumber;
        const std::string where = fileName + " line " + std::to_string(lineNumber);
        MarkerFileEntry entry = parseLine(text.substr(start, end - start), where);
        entry.line = lineNumber;
        for (int turn = 0; turn < 4; ++turn) {
            const auto earlier = seen.find(rotateCode(entry.code, turn));
            if (earlier == seen.end()) {
                continue;
            }
            const MarkerFileEntry& first = entries[earlier->second];
            fail(kListedTwice, where + ": " +
                                   (first.code == entry.code
                                        ? "code " + hexCode(entry.code) + " is already on line "
                                        : "code " + hexCode(entry.code) + " is code " +
                                              hexCode(first.code) + " turned, on line ") +
                                   std::to_string(first.line));
        }
        // Noted after the check, so that a code equal to one of its own
        // turns is not its own duplicate.
        for (int turn = 0; turn < 4; ++turn) {
            seen[rotateCode(entry.code, turn)] = entries.size();
        }
        entries.push_back(entry);
        start = end + 1;
    }
    if (entries.empty()) {
        fail(kNoMarkers, fileName + " lists no marker");
    }
    return entries;
}

std::vector<MarkerFileEntry> gameCardEntries() {
    std::vector<MarkerFileEntry> entries;
    for (const GameCard& card : kGameCards) {
        entries.push_back(
            MarkerFileEntry{card.code, card.sizeM, static_cast<int>(entries.size()) + 1});
    }
    return entries;
}

std::vector<MarkerFileEntry> readMarkerConfig(const std::string& fileName) {
    // Opened without waiting: a named pipe with no writer would block the
    // open, and a device (/dev/zero) would be read without end. Only a
    // regular file is read.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int openError = errno;
        struct stat link;
        if (openError == ENOENT && lstat(fileName.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            fail(kOpenFailed, describePath(fileName) + ": a symbolic link to a missing file");
        }
        fail(kOpenFailed, describePath(fileName) + ": " + std::strerror(openError));
    }
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, Closer> file(fdopen(fd, "rb"));
    if (!file) {
        const int fdopenError = errno;
        ::close(fd);
        fail(kOpenFailed, describePath(fileName) + ": " + std::strerror(fdopenError));
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        fail(kOpenFailed, describePath(fileName) + ": " + std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        fail(kOpenFailed, describePath(fileName) + ": " + std::strerror(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        fail(kOpenFailed, describePath(fileName) + ": not a regular file (" +
                              (S_ISFIFO(status.st_mode)   ? "a named pipe"
                               : S_ISSOCK(status.st_mode) ? "a socket"
                               : S_ISCHR(status.st_mode)  ? "a character device"
                               : S_ISBLK(status.st_mode)  ? "a block device"
                                                          : "of another kind") +
                              ")");
    }
    // A regular file reads the same blocking or not; plain reads from here.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::string text;
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, count);
    }
    if (std::ferror(file.get())) {
        fail(kReadFailed, describePath(fileName) + ": " + std::strerror(errno));
    }
    return parseMarkerConfig(text, fileName);
}

std::string lookAlikeWarning(const LookAlikeCards& pair) {
    const auto named = [](int code) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", code);
        return std::string(findGameCard(code) != nullptr ? cardName(code) : "card") + " (code " +
               hex + ")";
    };
    return "Warning: the " + named(pair.first) + " and the " + named(pair.second) +
           " differ in only " + std::to_string(pair.cells) + " code cell" +
           (pair.cells == 1 ? "" : "s") +
           ": a glare or a shadow on them can make one read as the other";
}

}  // namespace quorvex
