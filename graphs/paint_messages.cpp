/*
 * Turns answer heads and paint requests into flat byte strings and back. The encoders append
 * fields one after another with no padding or tags, so each decoder must read the same types in
 * the same order. Decoders check sizes and ranges and give nothing for bytes that fail. A
 * request's length follows from the point count that ends its fixed head, which lets a reader of
 * the stream learn how much to collect before decoding.
 */
#include "graphs/paint_messages.h"

#include <algorithm>
#include <cstring>

namespace Korvane::paint {

namespace {

template <class T>
void put(std::string& bytes, T value)
{
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.append(raw, sizeof(T));
}

// Reads a T at `at` and moves past it.
template <class T>
T take(std::string_view bytes, std::size_t& at)
{
    // Does no bounds check, so callers must have compared the size first. The copy is needed
    // because fields lie at unaligned offsets.
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof(T));
    at += sizeof(T);
    return value;
}

constexpr int pictures = 2;
constexpr std::uint32_t mostPoints = gridIntervals + 1;

} // namespace

std::string channelName(std::string_view channel)
{
    // Built by count, since a literal beginning with a zero byte would be taken as empty.
    std::string name(1, '\0');
    name += "korvane-paint-";
    name += channel;
    return name;
}

std::string encodeAnswerHead(const AnswerHead& head)
{
    std::string bytes;
    put(bytes, head.picture);
    put(bytes, static_cast<std::uint8_t>(head.answer));
    put(bytes, head.length);
    return bytes;
}

std::optional<AnswerHead> decodeAnswerHead(std::string_view bytes)
{
    if (bytes.size() != answerHeadSize)
        return std::nullopt;
    std::size_t at = 0;
    AnswerHead head;
    head.picture = take<std::uint8_t>(bytes, at);
    const auto answer = take<std::uint8_t>(bytes, at);
    head.length = take<std::uint32_t>(bytes, at);
    // Relies on failed being the last enumerator; one added after it would be refused here.
    if (head.picture >= pictures || answer > static_cast<std::uint8_t>(Answer::failed) ||
        head.length > answerPieceSize)
        return std::nullopt;
    head.answer = static_cast<Answer>(answer);
    return head;
}

std::string encodeRequest(const Request& request)
{
    std::string bytes;
    const GraphPlot& plot = request.plot;
    put(bytes, static_cast<std::uint8_t>(request.picture));
    put(bytes, static_cast<std::int32_t>(request.width));
    put(bytes, static_cast<std::int32_t>(request.height));
    for (const double value : {plot.a, plot.b, plot.kernelWidth, plot.scale, plot.mode, plot.lower, plot.upper})
        put(bytes, value);
    // Points beyond the limit are dropped, as requestSize refuses a larger count.
    const auto points = static_cast<std::uint32_t>(std::min<std::size_t>(plot.density.size(), mostPoints));
    put(bytes, points);
    for (std::uint32_t i = 0; i < points; ++i)
        put(bytes, plot.density[i]);
    return bytes;
}

std::optional<std::size_t> requestSize(std::string_view head)
{
    if (head.size() < requestHeadSize)
        return std::nullopt;
    // The count is the head's last four bytes: 69 - 4 = offset 65.
    std::size_t at = requestHeadSize - 4;
    const auto points = take<std::uint32_t>(head, at);
    if (static_cast<unsigned char>(head[0]) >= pictures || points > mostPoints)
        return std::nullopt;
    // With 3 points, 69 + 3 * 8 = 93 bytes.
    return requestHeadSize + points * sizeof(double);
}

std::optional<Request> decodeRequest(std::string_view bytes)
{
    // An exact match bounds every take below and the resize.
    const std::optional<std::size_t> size = requestSize(bytes);
    if (!size || bytes.size() != *size)
        return std::nullopt;
    std::size_t at = 0;
    Request request;
    request.picture = take<std::uint8_t>(bytes, at);
    request.width = take<std::int32_t>(bytes, at);
    request.height = take<std::int32_t>(bytes, at);
    GraphPlot& plot = request.plot;
    for (double* value : {&plot.a, &plot.b, &plot.kernelWidth, &plot.scale, &plot.mode, &plot.lower, &plot.upper})
        *value = take<double>(bytes, at);
    const auto points = take<std::uint32_t>(bytes, at);
    plot.density.resize(points);
    for (double& density : plot.density)
        density = take<double>(bytes, at);
    return request;
}

} // namespace Korvane::paint
