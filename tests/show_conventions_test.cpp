// The rules every frame of the show keeps, checked on frames of all eight
// scenes as the frame driver runs them: immediate-mode batches hold only
// vertex data; texturing is switched on and off in strict pairs, outside the
// batches, and only through the texture library; matrix pushes and pops
// balance; lighting stays on, the matrix mode stays the model-view, no face
// is culled, GL reports no error, and each frame is swapped once.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/offscreen_host.h"
#include "runtime/demo_state.h"
#include "scenes/scenes.h"
#include "support/gl_test.h"

namespace {

// Whatever breaks a rule, as text; empty when the frame keeps them all.
std::vector<std::string> broken_rules(const std::vector<GlCall>& log)
{
    static const std::set<std::string> vertex_data = {"glNormal3f", "glNormal3fv", "glVertex3f", "glVertex3fv",
                                                      "glTexCoord2f"};
    std::vector<std::string> broken;
    bool in_batch = false;
    bool texturing = false;
    int pushed = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const GlCall& c = log[i];
        const std::string where = " at call " + std::to_string(i) + ": " + recorder::describe(c);
        const std::string before = i > 0 ? log[i - 1].name : "";
        const bool texture_switch = (c.name == "glEnable" || c.name == "glDisable") && c.args[0] == GL_TEXTURE_2D;
        if (c.name == "glBegin") {
            if (in_batch) {
                broken.push_back("a batch begun inside a batch" + where);
            }
            in_batch = true;
        } else if (c.name == "glEnd") {
            if (!in_batch) {
                broken.push_back("a batch ended that was not begun" + where);
            }
            in_batch = false;
        } else if (in_batch && vertex_data.count(c.name) == 0) {
            broken.push_back("not vertex data inside a batch" + where);
        }
        if (c.name == "EnableTexture") {
            if (texturing) {
                broken.push_back("a texture enabled twice without a disable" + where);
            }
            texturing = true;
        } else if (c.name == "DisableTexture") {
            if (!texturing) {
                broken.push_back("a texture disabled that was not enabled" + where);
            }
            texturing = false;
        } else if (texture_switch && before != "EnableTexture" && before != "DisableTexture") {
            broken.push_back("2-D texturing switched outside the texture library" + where);
        }
        if (c.name == "glPushMatrix") {
            ++pushed;
        } else if (c.name == "glPopMatrix" && --pushed < 0) {
            broken.push_back("a pop without its push" + where);
        }
        const bool switch_call = c.name == "glEnable" || c.name == "glDisable";
        if (switch_call && c.args[0] == GL_CULL_FACE) {
            broken.push_back("face culling switched" + where);
        }
        if (c.name == "glDisable" && (c.args[0] == GL_LIGHTING || c.args[0] == GL_LIGHT0)) {
            broken.push_back("lighting switched off" + where);
        }
        if (c.name == "glMatrixMode") {
            broken.push_back("the matrix mode changed" + where);
        }
    }
    if (in_batch) {
        broken.push_back("a batch left open at the end of the frame");
    }
    if (texturing) {
        broken.push_back("a texture left enabled at the end of the frame");
    }
    if (pushed != 0) {
        broken.push_back(std::to_string(pushed) + " pushes left at the end of the frame");
    }
    return broken;
}

class ShowConventions : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        // Real textures in every slot, so the library binds and switches.
        for (int slot = 0; slot < texture_slots; ++slot) {
            if (slot != 10) {
                texture_table[slot] = solid_texture(static_cast<std::uint8_t>(12 * slot), 128, 200, 255);
            }
        }
        start_ticks = 0.0f;
        glutDisplayFunc(scene_intro);
        glutIdleFunc(frame_tick);
    }
};

TEST_F(ShowConventions, EveryFrameOfEveryScene)
{
    // Two or more frames in each window, on and just past its boundaries,
    // in the order of the show, so each scene starts from what the one
    // before it left.
    const std::uint32_t times[] = {
        0,      1,      2500,   9000,   11500,  13000,                     // intro
        13001,  30000,  52000,                                             // tunnel A
        52001,  60000,  81000,  84500,                                     // spinning cube
        84501,  90000,  100000, 115000,                                    // cube lattice
        115001, 120000, 136000,                                            // sliding puzzle
        136001, 150000, 168600,                                            // tunnel B
        168601, 190000, 205000,                                            // blobs
        205001, 214000, 225000,                                            // outro
    };
    for (std::uint32_t ms : times) {
        const long swaps = offscreen::swap_count();
        const int stack_depth = modelview_depth();
        offscreen::set_ticks(ms);
        recorder::start();
        offscreen::run_frame();
        const std::vector<GlCall> log = recorder::stop();

        for (const std::string& rule : broken_rules(log)) {
            ADD_FAILURE() << "at " << ms << " ms, " << rule;
        }
        EXPECT_EQ(offscreen::swap_count() - swaps, 1) << "swaps at " << ms << " ms";
        EXPECT_EQ(modelview_depth(), stack_depth) << "matrix stack at " << ms << " ms";
        EXPECT_TRUE(enabled(GL_LIGHTING)) << ms;
        EXPECT_TRUE(enabled(GL_LIGHT0)) << ms;
        EXPECT_FALSE(enabled(GL_TEXTURE_2D)) << ms;
        EXPECT_FALSE(enabled(GL_CULL_FACE)) << ms;
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW) << ms;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << ms;
    }
}

}  // namespace
