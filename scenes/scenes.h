// The eight display routines, one per scene, in timeline order. Each draws
// one complete frame from scene_time and the animation values, sets the
// clear colour for the next frame (all but the puzzle) and swaps.
#pragma once

void scene_intro();
void scene_tunnel_a();
void scene_spinning_cube();
void scene_cube_lattice();
void scene_puzzle();
void scene_tunnel_b();
void scene_blobs();
void scene_outro();
