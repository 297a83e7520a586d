// The two ways a viewer can end the show early. Both go through the normal
// process exit, so static clean-up runs and standard error is flushed.
#include <cstdlib>

#include "runtime/demo_state.h"

static const unsigned char key_escape = 27;

void on_key(unsigned char key, int, int)
{
    if (key == key_escape) {
        std::exit(0);
    }
}

void on_menu(int value)
{
    if (value == menu_exit) {
        std::exit(0);
    }
}
