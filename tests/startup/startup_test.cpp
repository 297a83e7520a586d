// Start-up as a whole: the program's own main, run against recording
// doubles of GLUT and the music layer and a real offscreen GL context.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "startup/recording_doubles.h"
#include "support/gl_recorder.h"

int ostrel_main(int argc, char** argv);

namespace {

// main runs once for the whole program; every test reads what it left.
struct StartUp {
    std::vector<GlCall> gl_calls;
    std::string standard_error;
    int result = -1;
};

const StartUp& start_up()
{
    static StartUp s = [] {
        StartUp run;
        startup_ticks = 4000000123u;   // a machine up for 46 days
        char program[] = "ostrel";
        char option[] = "-display";
        char value[] = ":99";
        char* argv[] = {program, option, value, nullptr};
        testing::internal::CaptureStderr();
        recorder::start();
        run.result = ostrel_main(3, argv);
        run.gl_calls = recorder::stop();
        run.standard_error = testing::internal::GetCapturedStderr();
        return run;
    }();
    return s;
}

TEST(StartUp, CallsGlutAndTheMusicInOrder)
{
    const std::vector<std::string> expected = {
        "glutInit(3 ostrel -display :99)",
        "window_visual_exists(:99, 58)",   // asked on the display GLUT opens
        "glutInitDisplayMode(58)",         // double, depth, stencil and alpha
        "glutCreateWindow(ostrel)",
        "glutFullScreen",
        "glutSetCursor(101)",
        "glutCreateMenu",
        "glutAddMenuEntry(Exit, 1)",
        "glutAttachMenu(2)",
        "glutDisplayFunc",
        "glutIdleFunc",
        "glutKeyboardFunc",
        "tick_count after 19 image loads",   // loading comes before the clock's zero
        "sound::Init",
        "sound::StreamOpen(0409.ogg)",
        "sound::StreamPlay(opened stream)",
        "glutTimerFunc(250, 0)",   // the end of a show whose window is hidden
        "glutMainLoop",
    };
    EXPECT_EQ(start_up().result, 0);
    EXPECT_EQ(startup_calls, expected);
}

TEST(StartUp, RegistersTheIntroTheFrameDriverAndTheKeys)
{
    start_up();
    EXPECT_EQ(registered_display, &scene_intro);
    EXPECT_EQ(registered_idle, &frame_tick);
    EXPECT_EQ(registered_keyboard, &on_key);
    EXPECT_EQ(registered_menu, &on_menu);
}

TEST(StartUp, TakesTheClockZeroAfterLoadingAsAFloat)
{
    start_up();
    // 4 000 000 123 needs 32 bits; as a float it rounds to 24 significant bits.
    EXPECT_EQ(start_ticks, 4000000000.0f);
    EXPECT_EQ(start_ticks, static_cast<float>(4000000123u));
}

TEST(StartUp, SetsThePerspectiveOfTheDesignOnce)
{
    const std::vector<GlCall>& calls = start_up().gl_calls;
    ASSERT_EQ(recorder::count(calls, "gluPerspective"), 1u);
    for (const GlCall& c : calls) {
        if (c.name == "gluPerspective") {
            // The aspect ratio is the float 1.3333 widened, not 4/3.
            EXPECT_EQ(c.args, (std::vector<double>{45.0, static_cast<double>(1.3333f), 0.001, 250.0}));
        }
    }
}

TEST(StartUp, LeavesTheProjectionAndLightAsGlReportsThem)
{
    start_up();
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const double f = 1.0 / std::tan(45.0 * M_PI / 360.0);
    const double aspect = static_cast<double>(1.3333f);
    const double n = 0.001, far = 250.0;
    const double expected[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0,
                                 0, 0, (far + n) / (n - far), -1, 0, 0, 2 * far * n / (n - far), 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(projection[i], expected[i], 1e-5) << "element " << i;
    }
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    struct LightValue {
        GLenum name;
        float expected[4];
    };
    const LightValue light[] = {
        {GL_AMBIENT, {0.3f, 0.3f, 0.3f, 1}},
        {GL_DIFFUSE, {1, 1, 1, 1}},
        {GL_SPECULAR, {1, 1, 1, 1}},
        {GL_POSITION, {0, 0, 0, 1}},   // at the eye
    };
    for (const LightValue& value : light) {
        GLfloat got[4];
        glGetLightfv(GL_LIGHT0, value.name, got);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(got[i], value.expected[i]) << "light value " << value.name << "[" << i << "]";
        }
    }

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLint source = 0, destination = 0, shade = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(source, GL_SRC_COLOR);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_COLOR);
    EXPECT_EQ(shade, GL_SMOOTH);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(std::vector<float>(clear, clear + 4), (std::vector<float>{0, 0, 0, 0}));
    GLint hint = 0;
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &hint);
    EXPECT_EQ(hint, GL_NICEST);
    // Nothing else switched on.
    for (GLenum capability : {GL_TEXTURE_2D, GL_CULL_FACE, GL_NORMALIZE, GL_COLOR_MATERIAL, GL_FOG}) {
        EXPECT_FALSE(glIsEnabled(capability)) << capability;
    }
}

TEST(StartUp, ReportsEveryMissingImageInSlotOrder)
{
    // The tests run where no image exists: every image's message, in the
    // order of the show's table, and every slot marked failed but 10.
    std::string expected;
    for (const TextureFile& image : texture_files) {
        expected += std::string(image.message) + "\n";
    }
    EXPECT_EQ(start_up().standard_error, expected);
    for (int slot = 0; slot < texture_slots; ++slot) {
        EXPECT_EQ(texture_table[slot], slot == 10 ? 0u : texture_failed) << "slot " << slot;
    }
}

// Written by an exit handler: it appears only if the process ended through
// the normal exit, which runs static clean-up and flushes standard error.
void say_clean_exit() { std::fputs("clean exit\n", stderr); }

TEST(StartUpDeathTest, EscapeAndTheMenuEndThroughTheNormalExitWithStatusZero)
{
    struct Way {
        const char* what;
        void (*end)();
    };
    const Way ways[] = {
        {"Escape", [] { on_key(27, 10, 10); }},
        {"menu entry Exit", [] { on_menu(1); }},
    };
    for (const Way& way : ways) {
        EXPECT_EXIT(
            {
                std::atexit(say_clean_exit);
                way.end();
            },
            testing::ExitedWithCode(0), "clean exit")
            << way.what;
    }
}

TEST(StartUpDeathTest, TheTimerEndsAHiddenShowOnlyOnceItIsOver)
{
    start_up();
    ASSERT_NE(registered_timer, nullptr);
    // What start-up left stays for the other tests.
    const std::vector<std::string> startup_record = startup_calls;
    const std::uint32_t startup_record_ticks = startup_ticks;
    const std::uint32_t zero = static_cast<std::uint32_t>(start_ticks);
    // Up to the show's end it only looks again later.
    for (std::uint32_t ms : {0u, 13000u, 224999u, 225000u}) {
        startup_ticks = zero + ms;
        startup_calls.clear();
        registered_timer(0);
        ASSERT_EQ(startup_calls.size(), 2u) << ms << " ms";
        EXPECT_EQ(startup_calls[0].rfind("tick_count", 0), 0u) << ms << " ms";   // the clock is read
        EXPECT_EQ(startup_calls[1], "glutTimerFunc(250, 0)") << ms << " ms";
    }
    // Past it, while frames are still shown, the outro's own frame is left
    // to end the show: a frame shown since the last tick means the window is
    // seen (the idle pass that crossed the end may just have run).
    startup_ticks = zero + 225001u;
    EXPECT_EXIT(
        {
            glutSwapBuffers();   // as a scene ends its frame
            registered_timer(0);
            std::_Exit(3);
        },
        testing::ExitedWithCode(3), "")
        << "ended the show although a frame was shown since the last tick";
    // With no frame since the last tick, the process ends normally, as the
    // outro ends it.
    EXPECT_EXIT(registered_timer(0), testing::ExitedWithCode(0), "");
    startup_calls = startup_record;
    startup_ticks = startup_record_ticks;
}

TEST(StartUpDeathTest, OtherKeysAndMenuValuesDoNothing)
{
    // In a child process: a key that wrongly ended the program would end it
    // with status 0 before the child's own status 3.
    EXPECT_EXIT(
        {
            for (int key = 0; key < 256; ++key) {
                if (key != 27) {
                    on_key(static_cast<unsigned char>(key), 0, 0);
                }
            }
            for (int value : {0, 2, -1, 27}) {
                on_menu(value);
            }
            std::_Exit(3);
        },
        testing::ExitedWithCode(3), "");
}

}  // namespace
