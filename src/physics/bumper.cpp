#include "physics/bumper.h"

#include <cmath>

#include "physics/physics_constants.h"
#include "physics/physics_world.h"

namespace quorvex {

Bumper::Bumper(const std::string& file, PhysicsWorld* physicsWorld)
    : TableObject(file, physicsWorld) {
    drawScale = kBumperDrawScale;
    thickness = kBumperRadius;
    length = kBumperLength;

    dMass mass;
    dMassSetCapsule(&mass, kBumperDensity, kBumperMassDirection, thickness, length);
    geoms[0] = physics->createCappedCylinder(thickness, length);
    attachGeoms();
    dBodySetMass(body, &mass);

    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    glBegin(GL_QUADS);
    for (const TubeVertex& v : tubeQuads(pi)) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    glEndList();
}

Bumper::~Bumper() {
    if (displayList != 0) {
        glDeleteLists(displayList, 1);
    }
}

std::vector<TubeVertex> Bumper::tubeQuads(double pi) {
    std::vector<TubeVertex> out;
    out.reserve(4 * kBumperTubeQuads);
    const float sStep = 1.0f / kBumperTubeQuads;  // 0.02
    for (int i = 0; i < kBumperTubeQuads; ++i) {
        const float deg0 = kBumperTubeStepDegrees * static_cast<float>(i);
        const float deg1 = kBumperTubeStepDegrees * static_cast<float>(i + 1);
        const double a0 = deg0 * pi * kPerHalfTurnDegrees;
        const double a1 = deg1 * pi * kPerHalfTurnDegrees;
        const float s0 = sStep * static_cast<float>(i);
        const float s1 = sStep * static_cast<float>(i + 1);
        const float x0 = static_cast<float>(0.5 * std::cos(a0));
        const float y0 = static_cast<float>(0.5 * std::sin(a0));
        const float x1 = static_cast<float>(0.5 * std::cos(a1));
        const float y1 = static_cast<float>(0.5 * std::sin(a1));
        out.push_back({s0, 0, x0, y0, 0});
        out.push_back({s0, 1, x0, y0, 1});
        out.push_back({s1, 1, x1, y1, 1});
        out.push_back({s1, 0, x1, y1, 0});
    }
    return out;
}

void Bumper::draw() {
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    drawCylinder(thickness, length);
    glScalef(drawScale, drawScale, drawScale);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glTranslatef(0, 0, -kBumperTubeDrop);
    glColor4f(1, 1, 1, 1);
    glCallList(displayList);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace quorvex
