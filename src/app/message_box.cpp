#include "app/message_box.h"

#include <SDL.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <iostream>

namespace quorvex {

namespace {

// SDL's X11 box needs the video subsystem; SDL_ShowMessageBox starts what it
// needs itself and fails cleanly without a display.
bool showBox(const SDL_MessageBoxData& data, int& buttonId) {
    return SDL_ShowMessageBox(&data, &buttonId) == 0;
}

}  // namespace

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
        return readYesNoAnswer(stdin);
    }
    return false;
}

void showMessage(const std::string& title, const std::string& message) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "OK"},
    };
    const SDL_MessageBoxData data = {
        SDL_MESSAGEBOX_ERROR,   nullptr, title.c_str(), message.c_str(),
        SDL_arraysize(buttons), buttons, nullptr};
    int buttonId = 0;
    if (!showBox(data, buttonId)) {
        std::cerr << message << std::endl;
    }
}

}  // namespace quorvex
