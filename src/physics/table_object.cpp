#include "physics/table_object.h"

#include <GL/glu.h>

#include <iostream>

#include "physics/physics_constants.h"
#include "physics/physics_world.h"
#include "render/texture.h"

namespace quorvex {

TableObject::TableObject(PhysicsWorld* physicsWorld) {
    textureFile.clear();
    physics = physicsWorld;
    body = physics->createBody();
    dBodySetGravityMode(body, 0);
    pi = kPi;
    length = kDefaultLength;
    width = kDefaultWidth;
    textureId = 0;
    height = kDefaultHeight;
}

TableObject::TableObject(const std::string& file, PhysicsWorld* physicsWorld) : textureFile(file) {
    textureId = 0;
    loadTexture();
    std::cout << "Loading " << textureFile << " to textureID " << textureId << std::flush;
    physics = physicsWorld;
    body = physics->createBody();
    dBodySetGravityMode(body, 0);
    pi = kPi;
    length = kDefaultLength;
    width = kDefaultWidth;
    height = kDefaultHeight;
}

TableObject::~TableObject() {
    if (textureId != 0) {
        glDeleteTextures(1, &textureId);
    }
}

bool TableObject::loadTexture() {
    glGetError();  // a stale error must not be taken for this load's
    return loadBmpTexture(textureFile, textureId);
}

void TableObject::setPosition(double x, double y, double z) {
    position[0] = static_cast<float>(x);
    position[1] = static_cast<float>(y);
    position[2] = static_cast<float>(z);
    dBodySetPosition(body, x, y, z);
}

void TableObject::setRotationZ(float angle) {
    if (!geoms[0]) {
        return;
    }
    dMatrix3 r;
    dRFromAxisAndAngle(r, 0, 0, 1, static_cast<double>(angle));
    dGeomSetRotation(geoms[0], r);
}

void TableObject::syncFromBody() {
    const dReal* p = dBodyGetPosition(body);
    const dReal* r = dBodyGetRotation(body);
    position[0] = static_cast<float>(p[0]);
    position[1] = static_cast<float>(p[1]);
    position[2] = 0.0f;
    dBodySetPosition(body, static_cast<double>(position[0]), static_cast<double>(position[1]), 0.0);
    for (int i = 0; i < 12; ++i) {
        rotation[i] = static_cast<float>(r[i]);
    }
}

void TableObject::attachGeoms() {
    for (dGeomID g : geoms) {
        if (g) {
            dGeomSetBody(g, body);
        }
    }
}

void TableObject::poseMatrix(const float p[3], const float r[12], float m[16]) {
    m[0] = r[0];
    m[1] = r[4];
    m[2] = r[8];
    m[3] = 0;
    m[4] = r[1];
    m[5] = r[5];
    m[6] = r[9];
    m[7] = 0;
    m[8] = r[2];
    m[9] = r[6];
    m[10] = r[10];
    m[11] = 0;
    m[12] = p[0];
    m[13] = p[1];
    m[14] = p[2];
    m[15] = 1;
}

void TableObject::multiplyBodyTransform(const float p[3], const float r[12]) {
    float m[16];
    poseMatrix(p, r, m);
    glMultMatrixf(m);
}

void TableObject::drawBox(const float size[3]) {
    const float a = size[0] * 0.5f;
    const float b = size[1] * 0.5f;
    const float c = size[2] * 0.5f;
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
    glBegin(GL_TRIANGLE_FAN);  // bottom, z = -c
    glVertex3f(-a, -b, -c);
    glVertex3f(-a, b, -c);
    glVertex3f(a, b, -c);
    glVertex3f(a, -b, -c);
    glEnd();
}

void TableObject::drawBoxAtPose(const double position[3], const double rotation[12],
                                const double size[3]) {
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

void TableObject::drawCylinder(float radius, float height) {
    GLUquadric* quadric = gluNewQuadric();
    if (!quadric) {
        return;
    }
    gluCylinder(quadric, radius, radius, height, kCylinderSlices, kCylinderStacks);
    gluDeleteQuadric(quadric);
}

}  // namespace quorvex
