// Program entry: options, the media and bitmap-text libraries, the
// application, the window, the main loop and the teardown.
#include <GL/freeglut.h>
#include <SDL.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/message_box.h"
#include "app/options.h"
#include "app/signals.h"
#include "cli/command_line.h"

namespace {

constexpr int kStatusFailure = 1;

// Shows a failure that ends the program after start-up.
void reportFailure(const std::string& text) {
    quorvex::showMessage("Quorvex", text);
}

// False (with SDL's error set) when SDL fell back to a driver that shows
// nothing, unless the user asked for it by name in SDL_VIDEODRIVER.
bool isVisibleVideoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver == nullptr) {
        return false;
    }
    const std::string name = driver;
    if ((name == "offscreen" || name == "dummy") && (asked == nullptr || name != asked)) {
        SDL_SetError("no display to show a window on (SDL's fallback driver is \"%s\")", driver);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace quorvex;

    // First: a signal ends the program at every step of start-up.
    installSignalHandlers();
    Options options;
    std::string error;
    const cli::ProgramText program{"quorvex", usageText()};
    if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        return cli::refuse(program, error);
    }
    if (options.help) {
        return cli::showHelp(program);
    }
    if (options.version) {
        return cli::showVersion(program);
    }

    // Video first and alone. A combined start that fails on audio tears the
    // video down again, and the second start may then settle on SDL's
    // offscreen driver: a game in a window nobody sees.
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !isVisibleVideoDriver()) {
        std::cerr << "SDL initialization failed: " << SDL_GetError() << std::endl;
        SDL_Quit();
        return kStatusFailure;
    }
    // Without any audio driver the game still runs, silently: the sound
    // system warns when it cannot open a device.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    // The bitmap-text library gets the program name only: our options are
    // not its business.
    int glutArgc = 1;
    glutInit(&glutArgc, argv);

    std::unique_ptr<Application> application;
    try {
        // A camera that does not open offers the virtual desk instead.
        application = buildApplication(options);
    } catch (const std::exception& failure) {
        reportFailure(failure.what());
    }
    if (!application) {
        SDL_Quit();
        return -1;
    }

    int status = 0;
    try {
        application->configureVideo();
        application->createWindow("Quorvex", kWindowWidth, kWindowHeight);
        application->initScene();
        endStartUp();
        application->run();
    } catch (const StartupFailure& failure) {
        std::cerr << failure.what() << std::endl;
        status = kStatusFailure;
    } catch (const std::exception& failure) {
        reportFailure(failure.what());
        status = kStatusFailure;
    }
    std::cout << std::flush;
    application.reset();
    SDL_Quit();
    return status;
}
