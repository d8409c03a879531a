// Game controllers through the message pump: SDL's virtual pads plugged in, pressed and pulled out.
#include "platform/window/Gamepads.h"

#include "platform/window/MessageQueue.h"
#include "platform/window/SdlEventTranslator.h"
#include "tests/VirtualPad.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GamepadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL is held before Start and released after Stop, and TearDown undoes them in reverse
        // order. The first Pump takes in any events already waiting.
        VirtualPad::HoldSdl();
        std::string message;
        ASSERT_TRUE(Gamepads::Start(&message)) << message;
        Pump();
    }
    void TearDown() override {
        Gamepads::Stop();
        VirtualPad::ReleaseSdl();
        // Clears the messages the pumps left, so they do not reach the next test.
        MessageQueue::instance().clear();
    }

    /// One pass of the message pump, then what the pads did.
    static GamepadState Pump() {
        // Translates SDL's waiting events. Poll then reports the state gathered since the previous
        // Poll: the buttons held, those pressed or released in between, the stick, and the number
        // of open pads.
        SdlEventTranslator::pump();
        return Gamepads::Poll();
    }
};

constexpr std::uint32_t kA = GamepadBit(GamepadButton::A);
constexpr std::uint32_t kTrigger = GamepadBit(GamepadButton::RightTrigger);

TEST_F(GamepadsTest, PadsAreOpenedAsTheyArePluggedInAndClosedAsTheyArePulledOut) {
    EXPECT_EQ(Pump().pads, 0);
    VirtualPad first, second;
    first.Attach("First Pad");
    EXPECT_EQ(Pump().pads, 1);
    second.Attach("Second Pad");
    EXPECT_EQ(Pump().pads, 2);
    // Names follow the order in which the pads were opened, and a detached pad drops out of the
    // list.
    EXPECT_EQ(Gamepads::Names(), (std::vector<std::string>{"First Pad", "Second Pad"}));
    first.Detach();
    EXPECT_EQ(Pump().pads, 1);
    EXPECT_EQ(Gamepads::Names(), (std::vector<std::string>{"Second Pad"}));
    first.Attach("First Pad");
    EXPECT_EQ(Pump().pads, 2) << "plugged in again";
}

TEST_F(GamepadsTest, APadPluggedInBeforeStartIsOpenedAndTheLastStopClosesThePads) {
    Gamepads::Stop();
    VirtualPad pad;
    pad.Attach();
    std::string message;
    ASSERT_TRUE(Gamepads::Start(&message)) << message;
    EXPECT_EQ(Pump().pads, 1);
    // Start and Stop are counted, so pads stay open until there have been as many Stops as Starts.
    // A pad attached before Start is opened by it.
    ASSERT_TRUE(Gamepads::Start(&message)) << message; // a second user, as a second game
    Gamepads::Stop();
    EXPECT_EQ(Pump().pads, 1) << "the first user still reads the pad";
    Gamepads::Stop();
    EXPECT_EQ(Pump().pads, 0);
    ASSERT_TRUE(Gamepads::Start(&message)) << message; // for TearDown's Stop
}

TEST_F(GamepadsTest, PressesAndReleasesBetweenTwoPollsAreAllSeen) {
    VirtualPad pad;
    pad.Attach();
    Pump();
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    GamepadState state = Pump();
    EXPECT_EQ(state.held, kA);
    EXPECT_EQ(state.pressed, kA);
    EXPECT_EQ(state.released, 0u);
    state = Pump();
    EXPECT_EQ(state.held, kA) << "still held";
    EXPECT_EQ(state.pressed, 0u) << "pressed once";

    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    SDL_PumpEvents(); // the release reaches SDL's queue before the next press
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    SDL_PumpEvents();
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    state = Pump();
    EXPECT_EQ(state.held, 0u);
    EXPECT_EQ(state.pressed, kA) << "a tap between two polls";
    EXPECT_EQ(state.released, kA);
}

TEST_F(GamepadsTest, ATriggerIsAButtonPressedPastHalfWayAndReleasedBelowAThird) {
    VirtualPad pad;
    pad.Attach();
    Pump();
    const struct {
        float travel;
        bool held;
    } steps[] = {{0.4f, false}, {0.6f, true}, {0.35f, true}, {0.2f, false}, {1.0f, true}, {0.0f, false}};
    for (const auto& step : steps) {
        pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, step.travel);
        EXPECT_EQ(Pump().held == kTrigger, step.held) << "trigger at " << step.travel;
    }
}

TEST_F(GamepadsTest, TheStickIsThatOfThePadLeaningFurthest) {
    VirtualPad first, second;
    first.Attach();
    second.Attach();
    Pump();
    first.Axis(SDL_CONTROLLER_AXIS_LEFTX, -0.3f);
    // Pad two leans 0.8 against pad one's 0.3, so pad two's whole stick is reported, x included;
    // once pad two is centred, pad one's stick is reported.
    second.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.8f);
    GamepadState state = Pump();
    EXPECT_NEAR(state.stickX, 0.0f, 1e-3f);
    EXPECT_NEAR(state.stickY, 0.8f, 1e-3f);
    second.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    state = Pump();
    EXPECT_NEAR(state.stickX, -0.3f, 1e-3f);
    EXPECT_NEAR(state.stickY, 0.0f, 1e-3f);
}

TEST_F(GamepadsTest, PullingOutAPadReleasesNothing) {
    VirtualPad pad;
    pad.Attach();
    Pump();
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    EXPECT_EQ(Pump().held, kA | kTrigger);
    pad.Detach();
    const GamepadState state = Pump();
    EXPECT_EQ(state.pads, 0);
    // Detaching clears the held button and trigger without reporting them as released.
    EXPECT_EQ(state.held, 0u);
    EXPECT_EQ(state.released, 0u) << "pulled out, not let go";
}

} // namespace
