// One tile of the sliding puzzle: a flat 2 x 2 textured square placed
// entirely by its record. The caller binds the tile's picture around it.
#include <GL/gl.h>

#include "geometry/geometry.h"

// Counter-clockwise seen from +z; texture (0, 0) at the upper left, as on
// the overlay, so the picture stands upright.
struct TileCorner {
    float s, t;
    float x, y, z;
};
static const TileCorner tile_corners[4] = {
    {0.0f, 1.0f, -1.0f, -1.0f, 0.0f},   // lower left
    {1.0f, 1.0f, 1.0f, -1.0f, 0.0f},    // lower right
    {1.0f, 0.0f, 1.0f, 1.0f, 0.0f},     // upper right
    {0.0f, 0.0f, -1.0f, 1.0f, 0.0f},    // upper left
};

void Tile::draw_tile() const
{
    // From the identity, so nothing the caller pushed or moved takes part.
    // Rotating before translating turns the tile's position too: tiles that
    // share one angle turn about the line of sight as one board.
    glLoadIdentity();
    glRotatef(angle, axis.x, axis.y, axis.z);
    glTranslatef(position.x, position.y, position.z);
    glBegin(GL_QUADS);
    glNormal3f(normal.x, normal.y, normal.z);
    for (const TileCorner& c : tile_corners) {
        glTexCoord2f(c.s, c.t);
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}
