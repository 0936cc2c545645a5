#include "physics/flipper.h"

#include "physics/physics_constants.h"
#include "physics/physics_world.h"

namespace quorvex {

namespace {

struct OutlinePoint {
    float x, y;  // model units
    float s, t;  // texture coordinate of the top and bottom faces
};

// Tip P0, then round the back: P1 .. P4, and the centre C.
constexpr OutlinePoint kP0{4, 0, 1, 0.5f};
constexpr OutlinePoint kP1{0, 1, 0.2f, 1};
constexpr OutlinePoint kP2{-1, 0.5f, 0, 0.66f};
constexpr OutlinePoint kP3{-1, -0.5f, 0, 0.33f};
constexpr OutlinePoint kP4{0, -1, 0.2f, 0};
constexpr OutlinePoint kC{0, 0, 0.2f, 0.5f};

PaddleVertex at(const OutlinePoint& p, float z) {
    return {p.s, p.t, p.x, p.y, z};
}

}  // namespace

Flipper::Flipper(const std::string& file, PhysicsWorld* physicsWorld, float x, float y, float z)
    : TableObject(file, physicsWorld) {
    setPosition(x, y, z);
    drawAngle = 0.0f;
    drawScale = kFlipperDrawScale;
    thickness = kFlipperThickness;
    length = kFlipperLength;

    hinge = physics->createHingeJoint();
    dJointAttach(hinge, nullptr, body);
    dJointSetHingeParam(hinge, dParamLoStop, kFlipperLoStop);
    dJointSetHingeParam(hinge, dParamHiStop, kFlipperHiStop);
    dJointSetHingeParam(hinge, dParamBounce, kFlipperHingeBounce);

    // The hinge sits at the outer end: to the right of a right-hand paddle,
    // to the left otherwise (x = 0 included).
    const dReal* p = dBodyGetPosition(body);
    const double side = x > 0 ? 1.0 : -1.0;
    dJointSetHingeAnchor(hinge, p[0] + side * static_cast<double>(length) * 0.5, p[1], p[2]);
    // Angles count from the unturned start orientation.
    dJointSetHingeAxis(hinge, 0, 0, 1);

    dMass mass;
    dMassSetZero(&mass);
    dMassSetBox(&mass, kFlipperDensity, length, thickness, thickness);
    geoms[0] = physics->createBox(length, thickness, thickness);
    attachGeoms();
    dBodySetMass(body, &mass);

    displayList = glGenLists(1);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glNewList(displayList, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (const PaddleVertex& v : paddleTriangles()) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    glBegin(GL_QUADS);
    for (const PaddleVertex& v : paddleSideQuads()) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    glEndList();
}

Flipper::~Flipper() {
    if (displayList != 0) {
        glDeleteLists(displayList, 1);
    }
}

std::vector<PaddleVertex> Flipper::paddleTriangles() {
    const OutlinePoint* triangles[5][3] = {
        {&kP1, &kP0, &kC}, {&kC, &kP0, &kP4}, {&kC, &kP4, &kP3},
        {&kP2, &kC, &kP3}, {&kP1, &kC, &kP2},
    };
    std::vector<PaddleVertex> out;
    for (float z : {0.0f, kPaddleDepth}) {
        for (const auto& tri : triangles) {
            for (const OutlinePoint* p : tri) {
                out.push_back(at(*p, z));
            }
        }
    }
    return out;
}

std::vector<PaddleVertex> Flipper::paddleSideQuads() {
    const OutlinePoint* sides[5][2] = {
        {&kP1, &kP0}, {&kP4, &kP0}, {&kP4, &kP3}, {&kP2, &kP3}, {&kP1, &kP2},
    };
    std::vector<PaddleVertex> out;
    for (const auto& side : sides) {
        const OutlinePoint& a = *side[0];
        const OutlinePoint& b = *side[1];
        out.push_back({0, 0, a.x, a.y, 0});
        out.push_back({1, 0, b.x, b.y, 0});
        out.push_back({1, 1, b.x, b.y, kPaddleDepth});
        out.push_back({0, 1, a.x, a.y, kPaddleDepth});
    }
    return out;
}

void Flipper::addForce(double fx, double fy, double fz) {
    dBodyAddForce(body, fx, fy, fz);
}

void Flipper::setRest(float angle) {
    setRotationZ(angle);
    dBodySetLinearVel(body, 0, 0, 0);
    dBodySetAngularVel(body, 0, 0, 0);
}

void Flipper::syncFromBody() {
    const dReal* p = dBodyGetPosition(body);
    const dReal* r = dBodyGetRotation(body);
    position[0] = static_cast<float>(p[0]);
    position[1] = static_cast<float>(p[1]);
    position[2] = 0.0f;
    for (int i = 0; i < 12; ++i) {
        rotation[i] = static_cast<float>(r[i]);
    }
}

void Flipper::draw() {
    glPushMatrix();
    // The collision box itself, in whatever colour is current.
    const double size[3] = {length, thickness, thickness};
    drawBoxAtPose(dBodyGetPosition(body), dBodyGetRotation(body), size);

    multiplyBodyTransform(position, rotation);
    glScalef(drawScale, drawScale, drawScale);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureId);
    if (drawAngle != 0.0f) {
        glRotatef(drawAngle, 0, 0, 1);
    }
    glColor4f(1, 1, 1, 1);
    glTranslatef(0, 0, -kPaddleDepth);
    glCallList(displayList);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

}  // namespace quorvex
