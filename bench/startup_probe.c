/* Preloaded into the real program by the start-up benchmark: notes when
 * the images start and finish loading, how long their uploads (with mipmap
 * generation) and the music's opening take, and when the first frame is
 * swapped; then writes the times to the file named by OSTREL_PROBE_OUT and
 * ends the process. All times are in ms after OSTREL_PROBE_T0, the wall
 * clock (seconds, as bash's EPOCHREALTIME) just before the program was
 * started. The program itself is unchanged: only library calls are seen. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double t0_ms;
static double probe_loaded, images_begin = -1, images_end, upload_total, music_total, first_swap;
static int images;

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6 - t0_ms;
}

#define REAL(name) static __typeof__(name)* real_##name; \
    if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

__attribute__((constructor)) static void probe_start(void)
{
    const char* t0 = getenv("OSTREL_PROBE_T0");
    t0_ms = 0;
    if (t0 != NULL) {
        t0_ms = atof(t0) * 1e3;
    }
    probe_loaded = now_ms();
}

/* libpng: one read struct per image. */
typedef void* png_structp;
typedef void (*png_error_fn)(png_structp, const char*);
void* png_create_read_struct(const char* version, void* error_ptr, png_error_fn error_fn, png_error_fn warn_fn);
void png_destroy_read_struct(void* png_ptr, void* info_ptr, void* end_info_ptr);

void* png_create_read_struct(const char* version, void* error_ptr, png_error_fn error_fn, png_error_fn warn_fn)
{
    REAL(png_create_read_struct);
    if (images_begin < 0) {
        images_begin = now_ms();
    }
    ++images;
    return real_png_create_read_struct(version, error_ptr, error_fn, warn_fn);
}

void png_destroy_read_struct(void* png_ptr, void* info_ptr, void* end_info_ptr)
{
    REAL(png_destroy_read_struct);
    real_png_destroy_read_struct(png_ptr, info_ptr, end_info_ptr);
    images_end = now_ms();
}

/* The upload of each image, with the mipmaps GL makes from it. */
void glTexImage2D(unsigned target, int level, int internal_format, int width, int height, int border,
                  unsigned format, unsigned type, const void* pixels);
void glTexImage2D(unsigned target, int level, int internal_format, int width, int height, int border,
                  unsigned format, unsigned type, const void* pixels)
{
    REAL(glTexImage2D);
    const double start = now_ms();
    real_glTexImage2D(target, level, internal_format, width, height, border, format, type, pixels);
    upload_total += now_ms() - start;
}

/* The music: opening the output, the stream and starting it. */
typedef struct Mix_Music Mix_Music;
int Mix_OpenAudioDevice(int frequency, unsigned short format, int channels, int chunksize, const char* device,
                        int allowed_changes);
Mix_Music* Mix_LoadMUS(const char* file);
int Mix_PlayMusic(Mix_Music* music, int loops);

int Mix_OpenAudioDevice(int frequency, unsigned short format, int channels, int chunksize, const char* device,
                        int allowed_changes)
{
    REAL(Mix_OpenAudioDevice);
    const double start = now_ms();
    const int result = real_Mix_OpenAudioDevice(frequency, format, channels, chunksize, device, allowed_changes);
    music_total += now_ms() - start;
    return result;
}

Mix_Music* Mix_LoadMUS(const char* file)
{
    REAL(Mix_LoadMUS);
    const double start = now_ms();
    Mix_Music* music = real_Mix_LoadMUS(file);
    music_total += now_ms() - start;
    return music;
}

int Mix_PlayMusic(Mix_Music* music, int loops)
{
    REAL(Mix_PlayMusic);
    const double start = now_ms();
    const int result = real_Mix_PlayMusic(music, loops);
    music_total += now_ms() - start;
    return result;
}

/* The first frame on screen ends the run. */
typedef struct _XDisplay Display;
void glXSwapBuffers(Display* display, unsigned long drawable);

void glXSwapBuffers(Display* display, unsigned long drawable)
{
    REAL(glXSwapBuffers);
    real_glXSwapBuffers(display, drawable);
    first_swap = now_ms();
    const char* path = getenv("OSTREL_PROBE_OUT");
    FILE* out = path != NULL ? fopen(path, "a") : stderr;
    if (out != NULL) {
        fprintf(out, "%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%d\n", probe_loaded, images_begin, images_end,
                upload_total, music_total, first_swap, images);
        fclose(out);
    }
    _exit(0);
}
