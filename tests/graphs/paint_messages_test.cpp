// What korvane-batch and korvane-paint send each other: every number of a graph arrives as
// it was sent, bit for bit, and bytes that are no message are refused, never misread.
#include "graphs/paint_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Korvane::paint {
namespace {

// Unlike ==, this tells -0.0 from 0.0 and accepts a NaN with the same bytes.
bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PaintMessages, ARequestArrivesBitForBit)
{
    Request sent;
    sent.picture = 1;
    sent.width = 20000;
    sent.height = 3;
    sent.plot.a = -0.0;
    // The smallest subnormal, the largest double and a negative zero would not survive a detour
    // through float or a short decimal text.
    sent.plot.b = std::numeric_limits<double>::denorm_min();
    sent.plot.kernelWidth = 0.1;
    sent.plot.scale = std::numeric_limits<double>::max();
    sent.plot.mode = 52.36521;
    sent.plot.lower = -1e-300;
    sent.plot.upper = 1e300;
    // gridIntervals + 1 values make a full grid, and the falling powers of two spread them over
    // many exponents.
    for (int i = 0; i <= gridIntervals; ++i)
        sent.plot.density.push_back(std::ldexp(1.0 + i, -i));
    const std::string bytes = encodeRequest(sent);
    // The head alone must give the length of the whole message, head included.
    ASSERT_EQ(requestSize(bytes.substr(0, requestHeadSize)), bytes.size());
    const std::optional<Request> got = decodeRequest(bytes);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->picture, 1);
    EXPECT_EQ(got->width, 20000);
    EXPECT_EQ(got->height, 3);
    const double sentValues[] = {sent.plot.a, sent.plot.b, sent.plot.kernelWidth, sent.plot.scale,
                                 sent.plot.mode, sent.plot.lower, sent.plot.upper};
    const double gotValues[] = {got->plot.a, got->plot.b, got->plot.kernelWidth, got->plot.scale,
                                got->plot.mode, got->plot.lower, got->plot.upper};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(sameBits(sentValues[i], gotValues[i])) << i;
    ASSERT_EQ(got->plot.density.size(), sent.plot.density.size());
    for (std::size_t i = 0; i < sent.plot.density.size(); ++i)
        EXPECT_TRUE(sameBits(got->plot.density[i], sent.plot.density[i])) << i;
}

TEST(PaintMessages, BytesThatAreNoMessageAreRefused)
{
    Request request;
    request.plot.density.assign(5, 0.5);
    const std::string whole = encodeRequest(request);
    std::string otherPicture = whole;
    // The first byte is the picture's number; 1 is accepted in the test above, 2 must not be.
    otherPicture[0] = 2;
    std::string tooManyPoints = whole;
    // One point more than the gridIntervals + 1 of a full grid. The count fills the last four
    // bytes of the head, in the machine's own byte order.
    const std::uint32_t points = gridIntervals + 2;
    std::memcpy(tooManyPoints.data() + requestHeadSize - 4, &points, 4);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case requests[] = {
        {"cut short", whole.substr(0, whole.size() - 1)},
        {"with a byte more", whole + "x"},
        {"a third picture", otherPicture},
        {"more points than a grid has", tooManyPoints},
        {"nothing", ""},
    };
    for (const Case& c : requests)
        EXPECT_FALSE(decodeRequest(c.bytes)) << c.name;
    // The excessive count is refused from the head already, before the points are looked at.
    EXPECT_FALSE(requestSize(tooManyPoints.substr(0, requestHeadSize)));

    // Builds the six bytes of an answer's head by hand: picture, answer, then a four-byte length
    // in the machine's byte order.
    const auto head = [](std::uint8_t picture, std::uint8_t answer, std::uint32_t length) {
        std::string bytes(1, static_cast<char>(picture));
        bytes += static_cast<char>(answer);
        bytes.append(reinterpret_cast<const char*>(&length), 4);
        return bytes;
    };
    // A length of exactly answerPieceSize is still accepted; the cases below refuse one more,
    // which fixes the limit as inclusive.
    const std::optional<AnswerHead> piece = decodeAnswerHead(head(1, 1, answerPieceSize));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->picture, 1);
    EXPECT_EQ(piece->answer, Answer::bytes);
    EXPECT_EQ(piece->length, answerPieceSize);
    // Each head breaks one rule; the last loses the final byte of its length.
    const Case answers[] = {
        {"a third picture", head(2, 0, 0)},
        {"an answer that is none", head(0, 4, 0)},
        {"a piece too long", head(0, 1, answerPieceSize + 1)},
        {"cut short", head(0, 0, 0).substr(0, 5)},
    };
    for (const Case& c : answers)
        EXPECT_FALSE(decodeAnswerHead(c.bytes)) << c.name;
}

} // namespace
} // namespace Korvane::paint
