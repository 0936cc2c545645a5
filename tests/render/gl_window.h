// A shown 640 x 480 SDL window with a current OpenGL context, for tests that
// draw and read the picture back. Xvfb only gives a readable back buffer to a
// shown window, so the window is not hidden.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

#include <stdexcept>
#include <string>

namespace quorvex::testing {

class GlWindow {
  public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    GlWindow() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
        window = SDL_CreateWindow("render test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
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

    ~GlWindow() {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        // SDL's video stays up until the process ends: quitting it unloads
        // Mesa's driver, and the leak checker of the sanitizer build could then
        // no longer tell the driver's own lasting allocations from ours.
    }

    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    void makeCurrent() { SDL_GL_MakeCurrent(window, context); }
    void releaseCurrent() { SDL_GL_MakeCurrent(window, nullptr); }

    // The RGB colour at window pixel (x, y), y counted up from the bottom row,
    // read from the buffer being drawn.
    struct Rgb {
        int r, g, b;
    };
    static Rgb readPixel(int x, int y) {
        unsigned char rgb[3] = {0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

  private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

}  // namespace quorvex::testing
