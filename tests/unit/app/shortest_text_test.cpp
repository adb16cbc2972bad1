// The dump's numbers read the same on every host: where the standard library has no
// floating-point std::to_chars (the browser build's), the text is worked out through printf and
// must come out exactly as std::to_chars writes it.
#include "app/dump.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

template <class F>
std::string library_text(F v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

TEST(ShortestText, ChosenCasesMatchTheLibrary)
{
    const float floats[] = {0.0f,          -0.0f,         1.0f,      -1.0f,           0.5f,
                            12.5f,         -150.25f,      0.1f,      0.001f,          0.0001f,
                            0.00012f,      1e-5f,         123456.0f, 1234567.0f,      1e10f,
                            1.2345679e10f, 3.4028235e38f, 1e-45f,    1.17549435e-38f, 16777216.0f,
                            16777217.0f,   1e15f,         9.99e14f,  33554432.5f,     0.3f,
                            2.0f / 3.0f};
    for (const float f : floats) EXPECT_EQ(app::detail::portable_shortest_text(f), library_text(f)) << f;
    const double doubles[] = {
        0.1,       0.3,   12.5,  1e-5, 1e15, 1e21, 1e22, 1e23, 5e-324, 1.7976931348623157e308, 123456789012.345,
        2.0 / 3.0, 0.001, 0.0001};
    for (const double d : doubles) EXPECT_EQ(app::detail::portable_shortest_text(d), library_text(d)) << d;
}

TEST(ShortestText, RandomFloatsMatchTheLibrary)
{
    std::mt19937 rng(20240517);
    int checked = 0;
    while (checked < 20000) {
        const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (!std::isfinite(f)) continue;
        ++checked;
        ASSERT_EQ(app::detail::portable_shortest_text(f), library_text(f)) << std::bit_cast<std::uint32_t>(f);
        const double d = f;  // the dump's doubles are floats widened
        ASSERT_EQ(app::detail::portable_shortest_text(d), library_text(d)) << d;
    }
}

TEST(ShortestText, PowersOfTwoMatchTheLibrary)
{
    // Where the gap below a value is half the gap above it, the nearest text of a length may not
    // read back while the next one up does.
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        ASSERT_EQ(app::detail::portable_shortest_text(p), library_text(p)) << e;
        ASSERT_EQ(app::detail::portable_shortest_text(-p), library_text(-p)) << e;
    }
    for (int e = -1074; e <= 1023; ++e) {
        const double p = std::ldexp(1.0, e);
        ASSERT_EQ(app::detail::portable_shortest_text(p), library_text(p)) << e;
    }
}

TEST(ShortestText, NotANumberIsNull)
{
    EXPECT_EQ(app::shortest_text(std::numeric_limits<float>::infinity()), "null");
    EXPECT_EQ(app::detail::portable_shortest_text(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(app::json_number(-std::numeric_limits<double>::infinity()), "null");
}

}  // namespace
