// One shown 640 x 480 SDL window with a current OpenGL context for the whole
// test program (Xvfb gives a readable back buffer only to a shown window).
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <string>

namespace quorvex::physics_test {

class GlContext {
  public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // Creates the window on first use; fails the calling test when no display.
    // Kept to the end of the process: closing it would unload the GL driver
    // before the leak checker of the sanitizer build could name its
    // allocations (and match them to the suppressions).
    static bool ensure() {
        static GlContext* instance = new GlContext;
        return instance->context != nullptr;
    }

    struct Rgb {
        int r, g, b;
    };
    // Colour of window pixel (x, y), y counted up from the bottom row.
    static Rgb readPixel(int x, int y) {
        unsigned char rgb[3] = {0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return {rgb[0], rgb[1], rgb[2]};
    }

    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

  private:
    GlContext() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            ADD_FAILURE() << "SDL video: " << SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("physics test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window) {
            ADD_FAILURE() << "SDL window: " << SDL_GetError();
            return;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            ADD_FAILURE() << "GL context: " << SDL_GetError();
            return;
        }
        SDL_GL_MakeCurrent(window, context);
        glViewport(0, 0, kWidth, kHeight);
    }
    ~GlContext() {
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

}  // namespace quorvex::physics_test
