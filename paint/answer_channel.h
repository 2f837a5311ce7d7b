#pragma once

#include "graphs/paint_messages.h"

#include <QIODevice>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane::paint {

// The socket to korvane-batch, as this program sees it: the answers of both pictures, each
// written whole however the painting threads alternate.
class AnswerChannel {
public:
    explicit AnswerChannel(int socket) : socket_(socket) {}

    // False once korvane-batch takes nothing more.
    bool send(int picture, Answer answer, std::string_view bytes = {});
    // Reads one whole request; nothing once korvane-batch has no more (or sent no request).
    std::optional<Request> receive();

private:
    bool readWhole(char* into, std::size_t length);

    int socket_;
    std::mutex sending_;
};

// Where a picture is encoded: hands its bytes to korvane-batch in pieces as they come.
class AnswerDevice final : public QIODevice {
public:
    AnswerDevice(AnswerChannel& channel, int picture);
    // Sends what is left; false when korvane-batch took not all of the bytes.
    bool finish();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    AnswerChannel& channel_;
    int picture_;
    std::string piece_;
    bool refused_ = false;
};

} // namespace Korvane::paint
