// Lists the windows a process and its children own on the display named by
// DISPLAY, one line each: "0xID NAME". The X server tells which client created
// a window and the process id of each local client (X-Resource extension), so
// this also finds windows that carry no _NET_WM_PID, such as SDL's message
// boxes, which SDL shows from a child process.
//
// usage: e2e-window-list PID
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The process id of the client that created `window`, or -1.
long clientPid(Display* display, Window window) {
    XResClientIdSpec spec{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(display, 1, &spec, &count, &values) != Success) {
        return -1;
    }
    long pid = -1;
    for (long i = 0; i < count; ++i) {
        if (values[i].spec.mask == XRES_CLIENT_ID_PID_MASK) {
            pid = XResGetClientPid(&values[i]);
        }
    }
    XResClientIdsDestroy(count, values);
    return pid;
}

// The parent process of `pid` (from /proc), or -1.
long parentPid(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return -1;
    }
    // "pid (command) state ppid ...": the command may hold blanks and brackets.
    const std::string::size_type close = line.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    char state = 0;
    long parent = -1;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) {
        return -1;
    }
    return parent;
}

// Whether `pid` is `ancestor` or one of its descendants.
bool descendsFrom(long pid, long ancestor) {
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        if (pid == ancestor) {
            return true;
        }
        pid = parentPid(pid);
    }
    return false;
}

// The window's UTF-8 name (_NET_WM_NAME), else its WM_NAME; empty if none.
std::string windowName(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr && type == utf8) {
        name.assign(reinterpret_cast<char*>(data), items);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (name.empty()) {
        char* plain = nullptr;
        if (XFetchName(display, window, &plain) && plain != nullptr) {
            name = plain;
            XFree(plain);
        }
    }
    return name;
}

// Prints the named windows of `pid` and its children among `window` and its descendants
// (a window manager puts top-level windows inside its frames).
void listWindows(Display* display, Window window, long pid) {
    if (descendsFrom(clientPid(display, window), pid)) {
        const std::string name = windowName(display, window);
        if (!name.empty()) {
            std::printf("0x%lx %s\n", static_cast<unsigned long>(window), name.c_str());
        }
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        listWindows(display, children[i], pid);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e-window-list PID\n");
        return 2;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "e2e-window-list: cannot open the display\n");
        return 1;
    }
    int event = 0, error = 0;
    if (!XResQueryExtension(display, &event, &error)) {
        std::fprintf(stderr, "e2e-window-list: the display has no X-Resource extension\n");
        XCloseDisplay(display);
        return 1;
    }
    listWindows(display, DefaultRootWindow(display), pid);
    XCloseDisplay(display);
    return 0;
}
