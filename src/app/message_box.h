// Modal questions and messages without an owner window. Where no message box
// can be shown (no display, or the call fails), the question is asked on the
// terminal when standard input is one, else the answer is No; a message goes
// to standard error.
#pragma once

#include <SDL_messagebox.h>

#include <cstdio>
#include <functional>
#include <string>

namespace quorvex {

// Yes/No question with the question icon; true for Yes.
bool askYesNo(const std::string& title, const std::string& question);

// A message with an OK button. The full text also goes to standard error;
// the box shows it as boxText lays it out.
void showMessage(const std::string& title, const std::string& message);

// A message with two buttons: OK (the default) and `other`; true when the
// player takes `other`. Where no box can be shown, the text goes to standard
// error and `other` is offered on the terminal when standard input is one.
bool showMessageOffering(const std::string& title, const std::string& message,
                         const std::string& other);

// Replaces SDL_ShowMessageBox for tests: given the box, it sets the pressed
// button's id and returns false when no box could be shown. An empty hook
// puts SDL's box back.
using MessageBoxHook = std::function<bool(const SDL_MessageBoxData& box, int& buttonId)>;
void setMessageBoxHook(MessageBoxHook hook);

// Box text laid out to stay on the screen: an unbroken run (a path, say)
// longer than kBoxRunChars characters keeps its start and end around "...",
// and lines longer than kBoxLineChars break at the last blank before that.
// Characters are counted as UTF-8 code points and never split.
constexpr int kBoxLineChars = 80;
constexpr int kBoxRunChars = 60;
std::string boxText(const std::string& message);

// How an answer is read when no box can be shown; exposed for tests.
// Reads one line from `in`: "y"/"yes" (any case) is Yes, anything else No.
bool readYesNoAnswer(std::FILE* in);

}  // namespace quorvex
