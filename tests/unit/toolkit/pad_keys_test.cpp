// A game pad as keys: each change of its state one press or release, the stick with its dead
// zone and hysteresis.
#include "toolkit/host/pad_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tk::host;

namespace {

PadState stick(float x)
{
    PadState s;
    s.stick_x = x;
    return s;
}

TEST(PadKeys, TheStickGivesOnePressAndOneReleaseHoweverItTrembles)
{
    struct Step {
        float x;
        std::vector<KeyChange> expect;
    } steps[] = {
        {0.1f, {}},                                               // in the dead zone
        {-0.45f, {}},                                             // not far enough
        {-0.5f, {{"Stick Left", true}}},                          // pushed over
        {-0.3f, {}},                                              // trembles back, still out
        {-0.9f, {}},                                              // and out again: no second press
        {-0.2f, {{"Stick Left", false}}},                         // back inside: let go
        {-0.4f, {}},                                              // between: no press
        {0.7f, {{"Stick Right", true}}},                          //
        {-1.0f, {{"Stick Right", false}, {"Stick Left", true}}},  // right over: releases first
        {0.0f, {{"Stick Left", false}}},                          //
    };
    PadKeys keys;
    for (const Step& s : steps) EXPECT_EQ(keys.update(stick(s.x)), s.expect) << "stick at " << s.x;
}

TEST(PadKeys, EachButtonIsAKeyAndAllComeUpWhenThePadsGo)
{
    PadKeys keys;
    PadState s;
    s.a = true;
    s.left = true;
    EXPECT_EQ(keys.update(s), (std::vector<KeyChange>{{"Pad Left", true}, {"Pad A", true}}));
    EXPECT_EQ(keys.update(s), std::vector<KeyChange>{}) << "held: nothing new";
    s.a = false;
    s.start = true;
    EXPECT_EQ(keys.update(s), (std::vector<KeyChange>{{"Pad A", false}, {"Pad Start", true}}));
    s.stick_x = 0.8f;
    keys.update(s);
    EXPECT_EQ(keys.release_all(),
              (std::vector<KeyChange>{{"Pad Left", false}, {"Pad Start", false}, {"Stick Right", false}}));
    EXPECT_EQ(keys.release_all(), std::vector<KeyChange>{});
    for (const KeyChange& k : keys.update({true, true, true, true, true, true, true, true, -1.0f}))
        EXPECT_NE(std::find(pad_key_names().begin(), pad_key_names().end(), k.name), pad_key_names().end()) << k.name;
}

}  // namespace
