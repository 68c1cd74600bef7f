/*
 * Checks that writeNumberText rounds the tie 100000.5 up to 100001.
 */
#include <gtest/gtest.h>
#include "number_text.h"
TEST(Smoke, Builds) { char b[16]; EXPECT_EQ(std::string(b, writeNumberText(b, 100000.5)), "100001"); }
