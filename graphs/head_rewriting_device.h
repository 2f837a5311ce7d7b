#pragma once

#include <QIODevice>

#include <functional>
#include <string>

namespace Korvane {

// Passes what an encoder writes on to `target`, holding the first bytes back until `rewrite`
// has changed them: it returns true once it has, false while it needs more, or throws
// std::runtime_error. The encoder sees a failed write rather than an exception.
class HeadRewritingDevice final : public QIODevice {
public:
    using Rewrite = std::function<bool(std::string& head)>;

    HeadRewritingDevice(QIODevice& target, Rewrite rewrite);

    // Throws std::runtime_error with the reason when the head could not be rewritten or a
    // write failed, `neverRewritten` when the head never held what is rewritten.
    void finish(const char* neverRewritten);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool passOn(const char* data, qint64 length);

    QIODevice& target_;
    Rewrite rewrite_;
    std::string held_;
    bool rewritten_ = false;
    std::string error_;
};

} // namespace Korvane
