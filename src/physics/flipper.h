// A flipper paddle: a thin box on a hinge at its outer end, pushed by a force
// when its button fires. Its length runs along x, its thickness is the box's
// square cross-section.
#pragma once

#include "physics/table_object.h"

namespace quorvex {

class Flipper : public TableObject {
  public:
    // Box 0.08 x 0.01 x 0.01 (density 70) at (x, y, z), hinged about z at its
    // outer end (x - 0.04 for x <= 0, x + 0.04 for x > 0), stops -0.4 and
    // 0.7 rad.
    Flipper(PhysicsWorld* physics, float x, float y, float z);

    // Sets the paddle back to its rest angle (radians about z) and takes all
    // speed out of the body. Without the second half a paddle set back every
    // pass keeps the spin of every stroke and launches the ball off the table.
    void setRest(float angle);

    // The hinge as the world holds it: anchor and axis in the world frame,
    // its stops (radians) and the bounce of the stops (dimensionless).
    void getHingeAnchor(double anchor[3]) const;
    void getHingeAxis(double axis[3]) const;
    double getLowStop() const;
    double getHighStop() const;
    double getStopBounce() const;
};

}  // namespace quorvex
