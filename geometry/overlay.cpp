// The overlay quad: the title, the credits and each scene's framing image.
#include <GL/gl.h>

#include "geometry/geometry.h"
#include "platform/vardel.h"

// The 4:3 shape of the projection; texture (0, 0) at the upper left so the
// image appears upright.
struct OverlayCorner {
    float s, t;
    float x, y, z;
};
static const OverlayCorner overlay_corners[4] = {
    {0.0f, 1.0f, -1.6f, -1.2f, 0.0f},   // lower left
    {1.0f, 1.0f, 1.6f, -1.2f, 0.0f},    // lower right
    {1.0f, 0.0f, 1.6f, 1.2f, 0.0f},     // upper right
    {0.0f, 0.0f, -1.6f, 1.2f, 0.0f},    // upper left
};

static void send_overlay_quad(int slot)
{
    vardel::EnableTexture(texture_table[slot]);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    for (const OverlayCorner& c : overlay_corners) {
        glTexCoord2f(c.s, c.t);
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

void draw_overlay(int slot, float depth)
{
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, depth);
    send_overlay_quad(slot);
    glPopMatrix();
    vardel::DisableTexture();
}

void draw_overlay_untranslated(int slot)
{
    glPushMatrix();
    glLoadIdentity();
    send_overlay_quad(slot);
    glPopMatrix();
    vardel::DisableTexture();
}
