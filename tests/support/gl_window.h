// A shown 640 x 480 SDL window with a current OpenGL context, for tests that
// draw and read the picture back. Xvfb only gives a readable back buffer to a
// shown window, so the window is not hidden.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>

namespace quorvex::testing {

class GlWindow {
  public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    // Throws std::runtime_error when there is no display or no GL context.
    GlWindow();
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // One window for the whole test program, made current on first use; fails
    // the calling test and returns false when it cannot be made. It is kept to
    // the end of the process (see ~GlWindow).
    static bool ensureShared();

    void makeCurrent() { SDL_GL_MakeCurrent(window, context); }
    void releaseCurrent() { SDL_GL_MakeCurrent(window, nullptr); }

    // The RGB colour at window pixel (x, y), y counted up from the bottom row,
    // read from the buffer being drawn.
    struct Rgb {
        int r, g, b;
    };
    static Rgb readPixel(int x, int y);

  private:
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

}  // namespace quorvex::testing
