#include "app/message_box.h"

#include <SDL.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/signals.h"

namespace quorvex {

namespace {

MessageBoxHook& boxHook() {
    static MessageBoxHook hook;
    return hook;
}

// SDL's X11 box needs the video subsystem; SDL_ShowMessageBox starts what it
// needs itself and fails cleanly without a display.
bool showBox(const SDL_MessageBoxData& data, int& buttonId) {
    if (boxHook()) {
        return boxHook()(data, buttonId);
    }
    // A signal while the box waits ends the process at once.
    const MessageBoxScope waiting;
    return SDL_ShowMessageBox(&data, &buttonId) == 0;
}

bool isContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Code points in text.
int charCount(const std::string& text) {
    int count = 0;
    for (char c : text) {
        count += isContinuation(c) ? 0 : 1;
    }
    return count;
}

// Byte offset of code point `index` (text.size() past the end).
size_t byteOffset(const std::string& text, int index) {
    size_t at = 0;
    for (int seen = 0; at < text.size(); ++at) {
        if (!isContinuation(text[at]) && seen++ == index) {
            return at;
        }
    }
    return text.size();
}

// A run longer than kBoxRunChars keeps its first and last characters.
std::string shortenRun(const std::string& run) {
    const int count = charCount(run);
    if (count <= kBoxRunChars) {
        return run;
    }
    const int kept = kBoxRunChars - 3;  // room for "..."
    const int head = kept / 2;
    const int tail = kept - head;
    return run.substr(0, byteOffset(run, head)) + "..." + run.substr(byteOffset(run, count - tail));
}

// One line (no line feed) broken at blanks into lines of at most
// kBoxLineChars characters; runs are shortened first.
std::string wrapLine(const std::string& line) {
    std::string out;
    std::string current;
    int currentChars = 0;
    size_t at = 0;
    while (at < line.size()) {
        const size_t blanksEnd = line.find_first_not_of(' ', at);
        const std::string blanks =
            line.substr(at, (blanksEnd == std::string::npos ? line.size() : blanksEnd) - at);
        if (blanksEnd == std::string::npos) {
            break;  // trailing blanks go
        }
        size_t runEnd = line.find(' ', blanksEnd);
        if (runEnd == std::string::npos) {
            runEnd = line.size();
        }
        const std::string run = shortenRun(line.substr(blanksEnd, runEnd - blanksEnd));
        const int runChars = charCount(run);
        if (currentChars > 0 && currentChars + charCount(blanks) + runChars > kBoxLineChars) {
            out += current + "\n";
            current = run;
            currentChars = runChars;
        } else {
            current += blanks + run;
            currentChars += charCount(blanks) + runChars;
        }
        at = runEnd;
    }
    return out + current;
}

}  // namespace

std::string boxText(const std::string& message) {
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = message.find('\n', start);
        out += wrapLine(message.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return out;
        }
        out += '\n';
        start = end + 1;
    }
}

bool readYesNoAnswer(std::FILE* in) {
    char line[64] = {};
    if (std::fgets(line, sizeof line, in) == nullptr) {
        return false;
    }
    std::string answer;
    for (const char* c = line; *c != '\0' && *c != '\n' && *c != '\r'; ++c) {
        answer += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return answer == "y" || answer == "yes";
}

bool askYesNo(const std::string& title, const std::string& question) {
    enum { kNo = 0, kYes = 1 };
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"},
    };
    // SDL2 has no question icon; the information box is the nearest.
    const SDL_MessageBoxData data = {
        SDL_MESSAGEBOX_INFORMATION, nullptr, title.c_str(), question.c_str(),
        SDL_arraysize(buttons),     buttons, nullptr};
    int buttonId = kNo;
    if (showBox(data, buttonId)) {
        return buttonId == kYes;
    }
    if (isatty(STDIN_FILENO)) {
        std::cout << title << ": " << question << " [y/N] " << std::flush;
        const MessageBoxScope waiting;  // a signal while waiting ends at once
        return readYesNoAnswer(stdin);
    }
    return false;
}

void showMessage(const std::string& title, const std::string& message) {
    std::cerr << message << std::endl;
    const std::string shown = boxText(message);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "OK"},
    };
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_ERROR,   nullptr, title.c_str(), shown.c_str(),
                                     SDL_arraysize(buttons), buttons, nullptr};
    int buttonId = 0;
    showBox(data, buttonId);  // where no box can be shown, standard error has the text
}

bool showMessageOffering(const std::string& title, const std::string& message,
                         const std::string& other) {
    enum { kOk = 0, kOther = 1 };
    std::cerr << message << std::endl;
    const std::string shown = boxText(message);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kOk,
         "OK"},
        {0, kOther, other.c_str()},
    };
    const SDL_MessageBoxData data = {SDL_MESSAGEBOX_ERROR,   nullptr, title.c_str(), shown.c_str(),
                                     SDL_arraysize(buttons), buttons, nullptr};
    int buttonId = kOk;
    if (showBox(data, buttonId)) {
        return buttonId == kOther;
    }
    if (isatty(STDIN_FILENO)) {
        std::cout << other << "? [y/N] " << std::flush;
        const MessageBoxScope waiting;  // a signal while waiting ends at once
        return readYesNoAnswer(stdin);
    }
    return false;
}

void setMessageBoxHook(MessageBoxHook hook) {
    boxHook() = std::move(hook);
}

}  // namespace quorvex
