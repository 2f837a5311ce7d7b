#pragma once

#include "graphs/graph_drawing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane::paint {

// What korvane-batch and its painting program, korvane-paint, tell each other over one
// stream socket on one machine (so in the machine's own byte order). The program listens
// under an abstract name (no file) that korvane-batch makes up and gives it, and answers only
// korvane-batch; korvane-batch connects only when it has a picture to save, and talks only to
// the process it started. The program says for
// each picture that it is ready or why it cannot paint; korvane-batch sends a request for
// each graph; the program answers with the picture's bytes, in pieces, then done, or why it
// failed. Pictures are numbered 0 (mu) and 1 (sgm), and the answers of the two may alternate.

// The abstract socket name for the made-up `channel`, with its leading zero byte.
std::string channelName(std::string_view channel);

enum class Answer : std::uint8_t { ready, bytes, done, failed };

// Every answer begins with this head; `length` bytes follow it.
struct AnswerHead {
    std::uint8_t picture = 0;
    Answer answer = Answer::ready;
    std::uint32_t length = 0;
};
inline constexpr std::size_t answerHeadSize = 6;
// The longest piece of a picture's bytes in one answer.
inline constexpr std::size_t answerPieceSize = std::size_t{256} << 10;

std::string encodeAnswerHead(const AnswerHead& head);
// Nothing for a head that is not one: a picture or an answer out of range, or too long.
std::optional<AnswerHead> decodeAnswerHead(std::string_view bytes);

struct Request {
    int picture = 0;
    int width = 0;
    int height = 0;
    GraphPlot plot;
};

std::string encodeRequest(const Request& request);
// How many bytes the request that begins with `head` takes in all, once the first
// requestHeadSize bytes are known; nothing when they are no request's.
inline constexpr std::size_t requestHeadSize = 1 + 2 * 4 + 7 * 8 + 4;
std::optional<std::size_t> requestSize(std::string_view head);
// Nothing for bytes that are not one whole request.
std::optional<Request> decodeRequest(std::string_view bytes);

} // namespace Korvane::paint
