/*
 * Draws and measures bitmap text through one mapping from HudFont to a GLUT font, so a width
 * measured here fits what is drawn in the same font.
 */
#include "app/hud_text.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <cstdio>

namespace quorvex {

namespace {

void* glutFont(HudFont font) {
    switch (font) {
        case HudFont::Helvetica10:
            return GLUT_BITMAP_HELVETICA_10;
        case HudFont::Helvetica18:
            return GLUT_BITMAP_HELVETICA_18;
        case HudFont::TimesRoman24:
            return GLUT_BITMAP_TIMES_ROMAN_24;
        case HudFont::Designed8x13:
        default:
            return GLUT_BITMAP_8_BY_13;
    }
}

}  // namespace

void drawHudText(float x, float y, float z, const char* text, HudFont font) {
    void* glut = glutFont(font);
    glRasterPos3f(x, y, z);
    for (const char* c = text; *c != '\0'; ++c) {
        // Where char is signed, a byte above 127 would otherwise reach GLUT as a negative
        // character code.
        glutBitmapCharacter(glut, static_cast<unsigned char>(*c));
    }
}

int hudTextWidth(HudFont font, const char* text) {
    return glutBitmapLength(glutFont(font), reinterpret_cast<const unsigned char*>(text));
}

void formatTime(char (&out)[30], float seconds) {
    // Zeros pad to ten characters, point and decimals included: 12.5 becomes "000012.500".
    std::snprintf(out, sizeof out, "%010.3f", static_cast<double>(seconds));
}

}  // namespace quorvex
