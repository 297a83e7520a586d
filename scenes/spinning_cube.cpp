// Placeholder until the scene is drawn: the frame is only swapped.
#include <GL/freeglut.h>

#include "scenes/scenes.h"

void scene_spinning_cube()
{
    glutSwapBuffers();
}
