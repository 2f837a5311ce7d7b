/*
 * Encodes a graph as a picture whose bytes go out through a callback, and paints made-up graphs
 * ahead of the real ones. encodeGraphPicture wraps the callback in a BytesDevice, lets
 * renderPicture paint into it and then asks the device whether a piece was refused.
 * warmUpPicturePainting needs no callback: it drops what encodePicture makes. Both choose the
 * format with formatOfPath, so the warm-up runs the encoder that the real picture will need.
 */
#include "batch/qt_picture_saver.h"

#include "common/message_text.h"
#include "graphs/picture_rendering.h"

#include <QIODevice>

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <utility>

namespace Korvane::batch {

namespace {

PictureFormat formatOfPath(const std::string& path)
{
    return pictureFormatOfName(path).value_or(PictureFormat::bmp);
}

// Hands what the encoder writes on at once; the taker gathers it into large pieces.
class BytesDevice final : public QIODevice {
public:
    explicit BytesDevice(const PictureBytes& write) : write_(write)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool refused() const { return refused_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        // After the first refusal the taker is not called again, even if the encoder goes on
        // writing; -1 tells Qt that the write failed.
        if (refused_ || !write_(data, static_cast<std::size_t>(length))) {
            refused_ = true;
            return -1;
        }
        return length;
    }

private:
    // Held by reference, so the callback must outlive the device.
    const PictureBytes& write_;
    bool refused_ = false;
};

} // namespace

void encodeGraphPicture(const GraphKind& kind, const GraphPlot& plot, const std::string& path,
                        int width, int height, const PictureBytes& write)
{
    BytesDevice device(write);
    renderPicture(device, formatOfPath(path), width, height,
                  [&](Picture& picture) { paintGraph(picture, kind, plot); });
    // Asked once the painting is over, so that a refusal ends in an exception even when
    // renderPicture returns normally.
    if (device.refused())
        throw std::runtime_error(translate("the picture's bytes were not taken"));
}

void warmUpPicturePainting(const std::string& muPath, const std::string& sgmPath, int width,
                           int height)
{
    // Every digit appears in the title and the labels, as in a real one.
    GraphPlot plot;
    plot.a = 0.0;
    plot.b = 1.0;
    plot.kernelWidth = 0.02;
    plot.density.resize(gridIntervals + 1);
    for (std::size_t i = 0; i < plot.density.size(); ++i) {
        // t runs from -0.5 to 0.5, so the curve rises from 1 / 13.5, about 0.074, at both ends
        // towards 1 at t = 0.
        const double t = static_cast<double>(i) / gridIntervals - 0.5;
        plot.density[i] = 1.0 / (1.0 + 50.0 * t * t);
    }
    plot.scale = 1.1;
    plot.mode = 0.789;
    plot.lower = 0.123;
    plot.upper = 0.456;
    const std::pair<const GraphKind&, const std::string&> graphs[] = {{graphMu, muPath},
                                                                      {graphSgm, sgmPath}};
    for (const auto& [kind, path] : graphs) {
        if (path.empty())
            continue;
        // Caught inside the loop, so that a failure with the first graph still leaves the second
        // one its warm-up.
        try {
            encodePicture(formatOfPath(path), width, height,
                          [&](Picture& picture) { paintGraph(picture, kind, plot); });
        } catch (const std::exception&) {
            // Only a head start: the real picture will say what is wrong, if anything is.
        }
    }
}

} // namespace Korvane::batch
