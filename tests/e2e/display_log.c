/* Preloaded into the real program by the end-to-end tests: records, in a
 * file named by OSTREL_DISPLAY_LOG, every change of the registered display
 * routine as its offset in the executable, which `nm` maps to a name. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>

typedef void (*display_fn)(void);

void glutDisplayFunc(display_fn callback)
{
    static void (*real)(display_fn) = NULL;
    static display_fn last = NULL;
    if (real == NULL) {
        real = (void (*)(display_fn))dlsym(RTLD_NEXT, "glutDisplayFunc");
    }
    if (callback != last) {
        last = callback;
        const char* path = getenv("OSTREL_DISPLAY_LOG");
        Dl_info info;
        if (path != NULL && dladdr((void*)callback, &info) != 0) {
            FILE* log = fopen(path, "a");
            if (log != NULL) {
                fprintf(log, "%lx\n", (unsigned long)((char*)callback - (char*)info.dli_fbase));
                fclose(log);
            }
        }
    }
    real(callback);
}
