#include "physics/ball.h"

#include <cmath>

#include "physics/physics_constants.h"
#include "physics/physics_world.h"
#include "physics/table_layout.h"

namespace quorvex {

Ball::Ball(const std::string& file, PhysicsWorld* physicsWorld) : TableObject(file, physicsWorld) {
    dBodySetGravityMode(body, 1);
    radius = static_cast<double>(kBallRadius);
    setPosition(kBallStartPlace.x, kBallStartPlace.y, kBallStartPlace.z);

    dMass mass;
    dMassSetZero(&mass);
    dMassSetSphere(&mass, kBallDensity, radius);
    geoms[0] = physics->createSphere(static_cast<float>(radius));
    physics->setBallGeom(geoms[0]);
    attachGeoms();
    dBodySetMass(body, &mass);

    // The loader left the ball's texture bound (or, without one, whatever
    // texture was bound before).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    displayList = glGenLists(1);
    glNewList(displayList, GL_COMPILE);
    for (const std::vector<SphereVertex>& strip : sphereStrips(pi)) {
        glBegin(GL_QUAD_STRIP);
        for (const SphereVertex& v : strip) {
            glTexCoord2f(v.s, v.t);
            glNormal3f(v.x, v.y, v.z);
            glVertex3f(v.x, v.y, v.z);
        }
        glEnd();
    }
    glEndList();
}

Ball::~Ball() {
    if (displayList != 0 && glIsList(displayList)) {
        glDeleteLists(displayList, 1);
    }
}

std::vector<std::vector<SphereVertex>> Ball::sphereStrips(double pi) {
    std::vector<std::vector<SphereVertex>> strips;
    const float bandStep = 1.0f / kBallBands;    // 0.0625
    const float sliceStep = 1.0f / kBallSlices;  // 0.03125
    for (int i = 0; i < kBallBands; ++i) {
        const float f0 = static_cast<float>(i) * bandStep;
        const float f1 = static_cast<float>(i + 1) * bandStep;
        const float a0 = static_cast<float>((f0 - 0.5) * pi);
        const float a1 = static_cast<float>((f1 - 0.5) * pi);
        const float z0 = static_cast<float>(std::sin(static_cast<double>(a0)));
        const float r0 = static_cast<float>(std::cos(static_cast<double>(a0)));
        const float z1 = static_cast<float>(std::sin(static_cast<double>(a1)));
        const float r1 = static_cast<float>(std::cos(static_cast<double>(a1)));
        std::vector<SphereVertex> strip;
        strip.reserve(2 * (kBallSlices + 1));
        for (int j = 0; j <= kBallSlices; ++j) {
            const float s = static_cast<float>(j) * sliceStep;
            const double longitude = 2.0 * s * pi;
            const double sl = std::sin(longitude);
            const double cl = std::cos(longitude);
            strip.push_back({s, f0, static_cast<float>(sl * r0), static_cast<float>(cl * r0), z0});
            strip.push_back({s, f1, static_cast<float>(sl * r1), static_cast<float>(cl * r1), z1});
        }
        strips.push_back(std::move(strip));
    }
    return strips;
}

bool Ball::isOnTable() const {
    return !(position[1] < kBallLostBelowY);
}

void Ball::stopMotion() {
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetAngularVel(body, 0, 0, 0);
}

void Ball::draw() {
    glPushMatrix();
    multiplyBodyTransform(position, rotation);
    const float scale = static_cast<float>(radius);
    glScalef(scale, scale, scale);
    glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);

    const GLfloat specular[4] = {1, 1, 1, 1};
    const GLfloat emission[4] = {0.2f, 0.2f, 0.2f, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 64);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);

    // Culling is never on, so passes 1 and 2 each draw the whole sphere.
    glDepthMask(GL_FALSE);
    glCullFace(GL_FRONT);
    glCallList(displayList);
    glCullFace(GL_BACK);
    glCallList(displayList);
    // Into the depth buffer only.
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glCallList(displayList);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Over everything drawn before, at 30 % (blending is on in a game). This
    // colour stays current for the pieces drawn next.
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 0.3f);
    glCallList(displayList);

    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
    glPopMatrix();
}

}  // namespace quorvex
