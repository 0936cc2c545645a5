// Base of every table piece: one ODE body, an optional texture, the last known
// pose of the body in single precision for drawing, and the drawing helpers
// the pieces share.
#pragma once

#include <GL/gl.h>
#include <ode/ode.h>

#include <string>

namespace quorvex {

class PhysicsWorld;

class TableObject {
  public:
    // Untextured piece: a body with gravity off, nothing printed.
    explicit TableObject(PhysicsWorld* physics);
    // Textured piece: loads the BMP, prints "Loading <file> to textureID <id>"
    // (no newline; id 0 when loading failed), then makes the body. Needs a GL
    // context; a missing GL texture name throws the loader's message out.
    TableObject(const std::string& textureFile, PhysicsWorld* physics);
    // Deletes the texture. Body, geometries and joints belong to the world.
    virtual ~TableObject();
    TableObject(const TableObject&) = delete;
    TableObject& operator=(const TableObject&) = delete;

    // Remembered pose <- body. The base version also pulls the body back to
    // z = 0 and rounds its x and y to single precision.
    virtual void syncFromBody();
    virtual void draw() {}

    bool loadTexture();
    GLuint getTextureId() const { return textureId; }
    const std::string& getTextureFile() const { return textureFile; }

    // ODE's own data for the body: 3 and 12 doubles (3 x 4 rows).
    const dReal* getBodyPosition() const { return dBodyGetPosition(body); }
    const dReal* getBodyRotation() const { return dBodyGetRotation(body); }

    // Remembered position <- floats; body <- the full doubles. Velocities stay.
    void setPosition(double x, double y, double z);
    // Turns the body (through its slot-0 geometry) to angle radians about z.
    // A piece without a geometry is left alone.
    void setRotationZ(float angle);

    dBodyID getBody() const { return body; }
    dGeomID getGeom(int slot) const { return geoms[slot]; }
    const float* getPosition() const { return position; }
    const float* getRotation() const { return rotation; }
    float getLength() const { return length; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    float getThickness() const { return thickness; }

    // Current GL matrix *= pose (rotation in ODE's 3 x 4 row layout).
    static void multiplyBodyTransform(const float position[3], const float rotation[12]);
    // Solid box centred at the origin in the current colour, no normals.
    static void drawBox(const float size[3]);
    static void drawBoxAtPose(const double position[3], const double rotation[12],
                              const double size[3]);
    // GLU cylinder along +z from z = 0, 15 slices, 5 stacks.
    static void drawCylinder(float radius, float height);

    // 16 GL floats (column-major) of the pose, as multiplyBodyTransform uses.
    static void poseMatrix(const float position[3], const float rotation[12], float m[16]);

  protected:
    static constexpr int kGeomSlots = 6;

    // Attaches every non-empty geometry slot to the body.
    void attachGeoms();

    GLuint textureId = 0;
    std::string textureFile;
    float length = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float thickness = 0.0f;
    dBodyID body = nullptr;
    dGeomID geoms[kGeomSlots] = {};
    float position[3] = {0, 0, 0};
    float rotation[12] = {};
    PhysicsWorld* physics = nullptr;  // not owned
    double pi = 0.0;
};

}  // namespace quorvex
