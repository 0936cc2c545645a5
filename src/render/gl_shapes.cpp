/*
 * Puts a body's pose on the current GL matrix and draws boxes and cylinders under it.
 * multiplyBodyTransform leaves the matrix changed, so its callers push and pop around it, as
 * drawBoxAtPose does.
 */
#include "render/gl_shapes.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "pose/pose_math.h"
#include "render/look_constants.h"

namespace quorvex {

void multiplyBodyTransform(const float p[3], const float r[12]) {
    float m[16];
    rowRotationToMatrix(p, r, m);
    glMultMatrixf(m);
}

void drawBox(const float size[3]) {
    const float a = size[0] * 0.5f;
    const float b = size[1] * 0.5f;
    const float c = size[2] * 0.5f;
    // Bottom and top corners alternate around the box, and the first pair is repeated to close the
    // fourth side: ten vertices, eight triangles.
    glBegin(GL_TRIANGLE_STRIP);  // the four side faces
    glVertex3f(-a, -b, -c);
    glVertex3f(-a, -b, c);
    glVertex3f(-a, b, -c);
    glVertex3f(-a, b, c);
    glVertex3f(a, b, -c);
    glVertex3f(a, b, c);
    glVertex3f(a, -b, -c);
    glVertex3f(a, -b, c);
    glVertex3f(-a, -b, -c);
    glVertex3f(-a, -b, c);
    glEnd();
    glBegin(GL_TRIANGLE_FAN);  // top, z = +c
    glVertex3f(-a, -b, c);
    glVertex3f(a, -b, c);
    glVertex3f(a, b, c);
    glVertex3f(-a, b, c);
    glEnd();
    // Runs the opposite way round from the top, so that both faces are counter-clockwise seen from
    // outside.
    glBegin(GL_TRIANGLE_FAN);  // bottom, z = -c
    glVertex3f(-a, -b, -c);
    glVertex3f(-a, b, -c);
    glVertex3f(a, b, -c);
    glVertex3f(a, -b, -c);
    glEnd();
}

void drawBoxAtPose(const double position[3], const double rotation[12], const double size[3]) {
    glPushMatrix();
    float p[3];
    float r[12];
    float s[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = static_cast<float>(position[i]);
        s[i] = static_cast<float>(size[i]);
    }
    for (int i = 0; i < 12; ++i) {
        r[i] = static_cast<float>(rotation[i]);
    }
    multiplyBodyTransform(p, r);
    drawBox(s);
    glPopMatrix();
}

void drawCylinder(float radius, float height) {
    GLUquadric* quadric = gluNewQuadric();
    // GLU returns null when memory runs out; the cylinder is then left undrawn.
    if (!quadric) {
        return;
    }
    gluCylinder(quadric, radius, radius, height, kCylinderSlices, kCylinderStacks);
    gluDeleteQuadric(quadric);
}

}  // namespace quorvex
