// The mouse in the vault scene: hovering, clicking to select, Shift to add, the empty floor to
// clear, holding and moving to drag, Enter to move the selection, and nothing while a dialog is open.
#include <string>

#include <glm/vec4.hpp>
#include <gtest/gtest.h>

#include "ui/ui_context.h"
#include "ui/vault_pointer.h"
#include "ui/vault_scene.h"

namespace vaultpointertest {

struct VaultPointerTest : testing::Test {
    vault::VaultSettings settings;
    vault::VaultScene scene;
    menu::VaultPointer pointer;
    const vault::VaultViewport view{24, 30, 640, 480};

    void SetUp() override
    {
        scene.InitWithoutGraphics(&settings);
        scene.SyncWithAccount({{"alpha", -1, 0}, {"beta", -1, 0}});
    }

    glm::vec2 PixelOf(const std::string& name)
    {
        const vault::VaultItem* item = scene.FindItem(name);
        EXPECT_NE(item, nullptr);
        const glm::vec3 point = scene.world.bodies.at(size_t(item->body)).position;
        const vault::VaultCamera camera = vault::VaultCameraFor(settings, view, true);
        const glm::vec4 clip = camera.viewProj * glm::vec4(point, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        return glm::vec2(float(view.x) + (ndc.x + 1.0f) * 0.5f * float(view.width),
                         float(view.y) + (1.0f - ndc.y) * 0.5f * float(view.height));
    }

    menu::VaultPointerResult Frame(glm::vec2 at, bool down, bool pressed, bool shift = false, bool enter = false,
                                   bool enabled = true)
    {
        ui::Input input;
        input.mouseX = at.x;
        input.mouseY = at.y;
        input.mouseDown = down ? 1 : 0;
        input.mousePressed = pressed ? 1 : 0;
        input.shift = shift ? 1 : 0;
        input.enter = enter ? 1 : 0;
        return menu::HandleVaultPointer(scene, pointer, input, view, enabled);
    }

    void Click(glm::vec2 at, bool shift = false)
    {
        Frame(at, true, true, shift);
        Frame(at, false, false, shift);
    }
};

TEST_F(VaultPointerTest, ClicksSelectAndShiftAddsOrRemoves)
{
    const glm::vec2 alpha = PixelOf("alpha");
    const glm::vec2 beta = PixelOf("beta");
    Frame(alpha, false, false);
    EXPECT_EQ(scene.hovered, "alpha");

    Click(alpha);
    EXPECT_EQ(scene.selection, std::vector<std::string>{"alpha"});
    Click(beta, true);
    EXPECT_EQ(scene.selection, (std::vector<std::string>{"alpha", "beta"}));
    Click(alpha, true);
    EXPECT_EQ(scene.selection, std::vector<std::string>{"beta"});
    EXPECT_TRUE(Frame(beta, false, false, false, true).moveSelection);

    Click(glm::vec2(float(view.x) + 2.0f, float(view.y) + 2.0f), true);  // Shift keeps it
    EXPECT_EQ(scene.selection.size(), 1u);
    Click(glm::vec2(float(view.x) + 2.0f, float(view.y) + 2.0f));
    EXPECT_TRUE(scene.selection.empty());
    EXPECT_FALSE(Frame(beta, false, false, false, true).moveSelection);

    Click(glm::vec2(float(view.x + view.width) + 50.0f, 100.0f));  // outside: the panel's business
    Click(beta);
    Click(glm::vec2(float(view.x + view.width) + 50.0f, 100.0f));
    EXPECT_EQ(scene.selection, std::vector<std::string>{"beta"});
}

TEST_F(VaultPointerTest, HoldingAndMovingDragsAndLettingGoThrows)
{
    const glm::vec2 alpha = PixelOf("alpha");
    EXPECT_FALSE(Frame(alpha, true, true).pickedUp);
    EXPECT_FALSE(Frame(alpha + glm::vec2(3.0f, 0.0f), true, false).pickedUp);  // not far enough yet
    EXPECT_TRUE(Frame(alpha + glm::vec2(20.0f, -10.0f), true, false).pickedUp);
    EXPECT_EQ(scene.dragged, "alpha");
    EXPECT_EQ(scene.hovered, "alpha");
    EXPECT_TRUE(scene.dropValid);
    Frame(alpha + glm::vec2(40.0f, -10.0f), false, false);
    EXPECT_TRUE(scene.dragged.empty());
    EXPECT_TRUE(scene.selection.empty());  // a throw is not a click
}

// A press acts on what was under the pointer where it was made, and one let go before its frame
// was read is a click there, not a drag to where the pointer is by then.
TEST_F(VaultPointerTest, APressReadAfterThePointerMovedActsWhereItWasMade)
{
    const glm::vec2 alpha = PixelOf("alpha");
    const glm::vec2 floor(float(view.x) + 2.0f, float(view.y) + 2.0f);
    ui::Input input;
    input.mouseX = floor.x;
    input.mouseY = floor.y;
    input.mouseDown = 1;  // down for the frame that reads the press, as a quick click reads
    input.mousePressed = 1;
    input.press.placed = 1;
    input.press.x = alpha.x;
    input.press.y = alpha.y;
    input.press.released = 1;
    input.press.releaseX = alpha.x;
    input.press.releaseY = alpha.y;
    EXPECT_FALSE(menu::HandleVaultPointer(scene, pointer, input, view, true).pickedUp);
    EXPECT_TRUE(scene.dragged.empty());
    EXPECT_EQ(scene.selection, std::vector<std::string>{"alpha"});
    Frame(floor, false, false);
    EXPECT_EQ(scene.selection, std::vector<std::string>{"alpha"});
}

// A drag let go and a new press made within one frame: the frame that reads them ends the drag
// where the button went up, and the new press waits for the next frame, though the button is down
// again by the time the frame is read.
TEST_F(VaultPointerTest, ADragLetGoAndANewPressInOneFrameEndsTheDragThere)
{
    const glm::vec2 alpha = PixelOf("alpha");
    const glm::vec2 beta = PixelOf("beta");
    Frame(alpha, true, true);
    Frame(alpha + glm::vec2(30.0f, 0.0f), true, false);
    ASSERT_EQ(scene.dragged, "alpha");

    ui::Context ctx;
    ui::Input input;
    input.mouseX = beta.x;
    input.mouseY = beta.y;
    input.mouseDown = 1;
    input.mousePressed = 1;
    input.text = std::string(1, ui::kReleaseEdit) + ui::kPressEdit;
    ui::PressPoint release;
    release.placed = release.released = 1;
    release.x = release.releaseX = alpha.x + 30.0f;
    release.y = release.releaseY = alpha.y;
    ui::PressPoint press;
    press.placed = 1;
    press.x = beta.x;
    press.y = beta.y;
    input.presses = {release, press};
    ctx.BeginFrame(1280, 720, input);
    EXPECT_FALSE(ctx.input.mousePressed);
    menu::HandleVaultPointer(scene, pointer, ctx.input, view, true);
    EXPECT_TRUE(scene.dragged.empty());
    EXPECT_FALSE(pointer.held);
}

TEST_F(VaultPointerTest, AnOpenDialogEndsTheDragAndHidesTheHover)
{
    const glm::vec2 alpha = PixelOf("alpha");
    Frame(alpha, true, true);
    Frame(alpha + glm::vec2(30.0f, 0.0f), true, false);
    ASSERT_EQ(scene.dragged, "alpha");
    Frame(alpha, true, false, false, false, false);
    EXPECT_TRUE(scene.dragged.empty());
    EXPECT_TRUE(scene.hovered.empty());
    Frame(alpha, false, false);
    EXPECT_TRUE(scene.selection.empty());
}

}  // namespace vaultpointertest
