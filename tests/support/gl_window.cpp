#include "gl_window.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quorvex::testing {

GlWindow::GlWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow("quorvex test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
    }
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        SDL_DestroyWindow(window);
        throw std::runtime_error(std::string("GL context: ") + SDL_GetError());
    }
    makeCurrent();
    glViewport(0, 0, kWidth, kHeight);
}

GlWindow::~GlWindow() {
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    // SDL's video stays up until the process ends: quitting it unloads Mesa's
    // driver, and the leak checker of the sanitizer build could then no longer
    // tell the driver's own lasting allocations from ours.
}

bool GlWindow::ensureShared() {
    static GlWindow* shared = nullptr;
    if (shared == nullptr) {
        try {
            shared = new GlWindow;
        } catch (const std::runtime_error& e) {
            ADD_FAILURE() << e.what();
            return false;
        }
    }
    return true;
}

GlWindow::Rgb GlWindow::readPixel(int x, int y) {
    unsigned char rgb[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace quorvex::testing
