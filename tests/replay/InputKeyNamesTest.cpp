/*
 * Checks the two-way mapping between script key names and virtual-key codes. Lower-case digits and
 * letters, seven named keys and numpad0 to numpad9 map to their codes and back.
 */
#include "replay/InputKeyNames.h"

#include "platform/window/Messages.h"

#include <gtest/gtest.h>

TEST(InputKeyNamesTest, NamesMapToVirtualKeysAndBack) {
    const struct {
        const char* name;
        int key;
    } cases[] = {
        {"0", '0'},
        {"9", '9'},
        {"a", 'A'},
        {"z", 'Z'},
        {"space", VK_SPACE},
        {"pagedown", VK_NEXT},
        {"home", VK_HOME},
        {"esc", VK_ESCAPE},
        {"f2", VK_F2},
        {"enter", VK_RETURN},
        {"alt", VK_MENU},
        {"numpad0", VK_NUMPAD0},
        {"numpad9", VK_NUMPAD9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InputKeyNames::FromName(c.name), c.key) << c.name;
        EXPECT_EQ(InputKeyNames::ToName(c.key), c.name) << c.name;
    }
}

TEST(InputKeyNamesTest, UnknownNamesAndKeysHaveNoCounterpart) {
    // Names are case-sensitive, and keys outside the table, such as shift and F3, give 0 or an
    // empty name.
    for (const char* name : {"", "A", "Space", "f3", "numpad", "numpad10", "numpadx", "!", "shift"}) {
        EXPECT_EQ(InputKeyNames::FromName(name), 0) << name;
    }
    for (int key : {0, VK_SHIFT, VK_F3, VK_LEFT, VK_LBUTTON}) {
        EXPECT_EQ(InputKeyNames::ToName(key), "") << key;
    }
    // 10 digits, 26 letters, the 7 named keys and 10 numpad keys make 53.
    EXPECT_EQ(InputKeyNames::AllKeys().size(), 10u + 26u + 7u + 10u);
}
