/*
 * Checks how a typed expression becomes an operation and a number, and which texts give no request
 * at all. The accepted cases compare both parts of the result; the rejected ones only need it to
 * be empty.
 */
#include "model/LumpChangeExpression.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(LumpChangeExpressionTest, ReadsTheOperationFromTheFirstCharacter)
{
    struct Case {
        std::string text;
        LumpOperation operation;
        double x;
    };
    // A leading minus means subtract, so "-10" adds -10 and cannot set a negative value. Division
    // is stored as multiplication by the reciprocal: "/4" gives 0.25.
    const std::vector<Case> cases = {
        {"*1.0", LumpOperation::Multiply, 1.0},
        {"*2", LumpOperation::Multiply, 2.0},
        {"/4", LumpOperation::Multiply, 0.25},
        {"+5", LumpOperation::Add, 5.0},
        {"+-3", LumpOperation::Add, -3.0},
        {"-10", LumpOperation::Add, -10.0},
        {"--2", LumpOperation::Add, 2.0},
        {"64", LumpOperation::Set, 64.0},
        {"  64", LumpOperation::Set, 64.0},
        {"50%", LumpOperation::Multiply, 0.5},
        {"12.5%", LumpOperation::Set, 12.5}, // the percent sign after a fraction is not seen
        {"100abc", LumpOperation::Set, 100.0},
        {"* 3", LumpOperation::Multiply, 3.0},
        {"*.5", LumpOperation::Multiply, 0.5},
        {"*1e2", LumpOperation::Multiply, 100.0},
    };
    for (const Case& c : cases) {
        const auto request = LumpChangeExpression::Parse(LumpParameter::Gate, c.text);
        ASSERT_TRUE(request.has_value()) << c.text;
        EXPECT_EQ(request->parameter, LumpParameter::Gate);
        EXPECT_EQ(request->operation, c.operation) << c.text;
        EXPECT_DOUBLE_EQ(request->x, c.x) << c.text;
    }
}

TEST(LumpChangeExpressionTest, InvalidInputCancels)
{
    // A divisor of zero has no finite reciprocal, and "/1e-400" is too small for a double. ".5"
    // fails although "*.5" is accepted, because its first character is neither an operator nor a
    // digit.
    for (const char* text :
        {"", "   ", ".5", "%50", "x2", "/0", "/0.0", "/-0", "*", "+", "*abc", "*inf", "*nan", "/1e-400", "*1e400"}) {
        EXPECT_FALSE(LumpChangeExpression::Parse(LumpParameter::Value, text).has_value()) << '"' << text << '"';
    }
}

} // namespace
