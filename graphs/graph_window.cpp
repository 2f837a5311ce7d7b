#include "graphs/graph_window.h"

#include "analysis/misread_number.h"
#include "analysis/number_format.h"
#include "analysis/number_parse.h"
#include "analysis/report_sections.h"
#include "analysis/report_writer.h"
#include "widgets/form_layout.h"
#include "common/message_text.h"
#include "common/posterior_store.h"
#include "files/file_identity.h"
#include "graphs/kernel_width_reach.h"
#include "graphs/picture_rendering.h"
#include "graphs/qt_file_name.h"
#include "widgets/message_sentence.h"
#include "widgets/window_message.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Korvane {
namespace {

// The wait cursor while a drawing holds the window thread.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

QString quotedText(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

const GraphWindowLayout muLayout{
    QSize(8, 15),           QSize(460, 404),        QRect(3, -1, 47, 20),  QRect(0, 22, 85, 27),
    QRect(0, 101, 85, 30),  QRect(0, 166, 85, 29),  QRect(0, 244, 85, 27), QRect(213, 165, 100, 50),
};

// The Save dialog's filters, the bitmap first as it always was, and the format each names.
struct SaveFilter {
    const char* text;
    PictureFormat format;
};
constexpr SaveFilter saveFilters[] = {
    {"Bitmap(*.bmp)", PictureFormat::bmp},
    {"PNG(*.png)", PictureFormat::png},
    {"SVG(*.svg)", PictureFormat::svg},
    {"PDF(*.pdf)", PictureFormat::pdf},
};

QString saveFilterList()
{
    QStringList filters;
    for (const SaveFilter& filter : saveFilters)
        filters.append(QString::fromLatin1(filter.text));
    return filters.join(QStringLiteral(";;"));
}

PictureFormat formatOfFilter(const QString& chosenFilter)
{
    for (const SaveFilter& filter : saveFilters)
        if (chosenFilter == QLatin1String(filter.text))
            return filter.format;
    return saveFilters[0].format;
}

// The names korvane-batch takes: one whose ending names a format, saved in that format, or
// one without an ending, which gets the chosen filter's. Any other ending is refused, since
// the file would hold another format than its name says.
std::optional<QString> savedPictureName(const QString& path, const QString& chosenFilter)
{
    if (!QFileInfo(path).fileName().contains(QLatin1Char('.'))) {
        const std::string_view suffix = pictureFormatSuffix(formatOfFilter(chosenFilter));
        return path + QLatin1Char('.') + QString::fromLatin1(suffix.data(), static_cast<qsizetype>(suffix.size()));
    }
    if (pictureFormatOfName(path.toStdString()))
        return path;
    return std::nullopt;
}

// How long a window manager may take to maximise a newly shown window before the window
// takes it that there is none.
constexpr int maximiseWaitMs = 1000;

const GraphWindowLayout sgmLayout{
    QSize(6, 12),          QSize(330, 337),        QRect(2, 0, 38, 16),   QRect(5, 19, 73, 23),
    QRect(5, 79, 73, 26),  QRect(5, 148, 73, 27),  QRect(3, 219, 75, 28), QRect(175, 136, 100, 50),
};

} // namespace

GraphWindow::GraphWindow(const GraphKind& kind, const GraphWindowLayout& layout,
                         const std::vector<double>& samples, UserDialogs& dialogs, QWidget* parent)
    // A dialog, not a plain window: only for a dialog does the toolkit name the parent to the
    // X server (WM_TRANSIENT_FOR), by which a window manager groups it with the main window and
    // keeps it above; the hints keep the maximise and minimise buttons of a window.
    : QDialog(parent, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      kind_(kind), samples_(samples), dialogs_(dialogs)
{
    InitializeComponent(layout);
}

GraphWindow::~GraphWindow() = default;

void GraphWindow::InitializeComponent(const GraphWindowLayout& layout)
{
    const QString name = QString::fromUtf8(kind_.windowTitle.data(),
                                           static_cast<qsizetype>(kind_.windowTitle.size()));
    setObjectName(name);
    setWindowTitle(name);
    const FormScale scale(font(), layout.designCell);
    const auto place = [&scale](QWidget& widget, const QRect& designed) {
        widget.setGeometry(scale.rect(designed.x(), designed.y(), designed.width(), designed.height()));
    };
    const QFont japanese = japaneseFont(QStringLiteral("MS UI Gothic"), 12);

    // Created in tab order, so that Tab and the first focus follow it.
    label1 = new QLabel(QStringLiteral("kw ="), this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setFont(japanese);
    place(*label1, layout.label1);
    fitToText(*label1);

    textBox1 = new QLineEdit(this);
    textBox1->setObjectName(QStringLiteral("textBox1"));
    textBox1->setFont(japanese);
    place(*textBox1, layout.textBox1);

    buttonReDraw = new QPushButton(QStringLiteral("ReDraw"), this);
    buttonReDraw->setObjectName(QStringLiteral("buttonReDraw"));
    place(*buttonReDraw, layout.buttonReDraw);

    buttonSave = new QPushButton(QStringLiteral("Save"), this);
    buttonSave->setObjectName(QStringLiteral("buttonSave"));
    place(*buttonSave, layout.buttonSave);

    buttonClose = new QPushButton(QStringLiteral("Close"), this);
    buttonClose->setObjectName(QStringLiteral("buttonClose"));
    place(*buttonClose, layout.buttonClose);

    pictureBox1 = new QLabel(this);
    pictureBox1->setObjectName(QStringLiteral("pictureBox1"));
    pictureBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictureBox1->setFocusPolicy(Qt::NoFocus);
    place(*pictureBox1, layout.pictureBox1);

    const QString kernelWidthTip = windowMessage(translate("The kernel width of the smoothing: a larger width gives a smoother curve"));
    label1->setToolTip(kernelWidthTip);
    textBox1->setToolTip(kernelWidthTip);
    buttonReDraw->setToolTip(windowMessage(translate("Draw the curve again with the kernel width in the box")));
    buttonSave->setToolTip(windowMessage(translate("Save the picture shown as BMP, PNG, SVG or PDF")));
    buttonClose->setToolTip(windowMessage(translate("Close this graph")));

    setTabOrder(textBox1, buttonReDraw);
    setTabOrder(buttonReDraw, buttonSave);
    setTabOrder(buttonSave, buttonClose);
    designedSize_ = scale.size(layout.clientArea.width(), layout.clientArea.height());
    resize(designedSize_);
    // Every control stays inside the window, beside a picture of at least the designed box.
    QRect controls;
    for (const QWidget* control : {static_cast<QWidget*>(label1), static_cast<QWidget*>(textBox1),
                                   static_cast<QWidget*>(buttonReDraw), static_cast<QWidget*>(buttonSave),
                                   static_cast<QWidget*>(buttonClose)})
        controls |= control->geometry();
    const QRect designedPicture = scale.rect(0, 0, layout.pictureBox1.width(), layout.pictureBox1.height());
    const int pictureLeft = buttonReDraw->x() + buttonReDraw->width() + 1;
    setMinimumSize(std::max(controls.right() + 1, pictureLeft + designedPicture.width()),
                   std::max(controls.bottom() + 1 + std::max(controls.top(), 0), designedPicture.height()));

    connect(buttonReDraw, &QPushButton::clicked, this, &GraphWindow::buttonReDraw_Click);
    connect(buttonSave, &QPushButton::clicked, this, &GraphWindow::buttonSave_Click);
    connect(buttonClose, &QPushButton::clicked, this, &GraphWindow::buttonClose_Click);
}

void GraphWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!loaded_ && !event->spontaneous()) {
        loaded_ = true;
        Load();
    }
}

void GraphWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!loaded_)
        return;
    // A window manager has maximised the window: no need to do it here.
    if (isMaximized() && event->size() != designedSize_)
        sized_ = true;
    // The picture is painted anew at every size, so that what is shown is what Save writes;
    // the drawing and the report stay as they are.
    placePicture(event->size());
}

void GraphWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || maximisingItself_)
        return;
    const auto old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    // Restored, the window has its designed size again, also where nothing but the window
    // itself made it maximised.
    if ((old & Qt::WindowMaximized) && windowState() == Qt::WindowNoState && pw > 0)
        resize(designedSize_);
}

void GraphWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the window open, as it leaves the main window: a closed graph window
    // cannot be shown again.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GraphWindow::Load()
{
    // Drawn here, before the window is mapped, from the sample alone: the report never waits
    // for a window event, so closing the window at any moment leaves the same report.
    fitPictureBox(size());
    if (!samples().empty())
        textBox1->setText(QString::fromStdString(defaultKernelWidthText(samples(), symbols())));
    DrawGraph();
    // A refused drawing leaves the white picture, which Save writes too.
    if (!shownPlot_)
        showPicture();
    // A window manager maximises the window once it is mapped; the picture follows the size.
    setWindowState(windowState() | Qt::WindowMaximized);
    QTimer::singleShot(maximiseWaitMs, this, &GraphWindow::maximiseWithoutWindowManager);
}

void GraphWindow::placePicture(QSize client)
{
    fitPictureBox(client);
    showPicture();
}

void GraphWindow::fitPictureBox(QSize client)
{
    const int left = buttonReDraw->x() + buttonReDraw->width() + 1;
    pictureBox1->setGeometry(left, 0, std::max(client.width() - left, 1), std::max(client.height(), 1));
    // At the screen's own pixels, so that texts and lines stay sharp at any scale factor.
    const qreal ratio = devicePixelRatioF();
    pw = std::max(qRound(pictureBox1->width() * ratio), 1);
    ph = std::max(qRound(pictureBox1->height() * ratio), 1);
}

void GraphWindow::maximiseWithoutWindowManager()
{
    if (sized_ || !isVisible())
        return;
    // Nothing maximised the window, so there is no window manager: the screen's work area
    // is the client area, less the frame of an owner that has one.
    sized_ = true;
    QScreen* const display = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!display)
        return;
    QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && parentWidget() && parentWidget()->window()->windowHandle())
        frame = parentWidget()->window()->windowHandle()->frameMargins();
    const QRect client = display->availableGeometry().marginsRemoved(frame);
    // Setting the geometry takes the maximised state away, which is no restore by the user:
    // the window keeps the size it sets here, and restoring still gives the designed one.
    maximisingItself_ = true;
    setGeometry(client);
    setWindowState(windowState() | Qt::WindowMaximized);
    maximisingItself_ = false;
    placePicture(size());
}

void GraphWindow::paintShown(Picture& picture) const
{
    if (shownPlot_)
        paintGraph(picture, kind_, *shownPlot_, symbols());
    else
        picture.fillRect(0, 0, picture.width(), picture.height(), white);
}

void GraphWindow::showPicture()
{
    QPixmap pixmap = QPixmap::fromImage(paintImage(pw, ph, [this](Picture& p) { paintShown(p); }));
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pictureBox1->setPixmap(pixmap);
}

void GraphWindow::DrawGraph()
{
    if (pw <= 0)
        return;
    if (samples().empty()) {
        dialogs_.error(this, windowMessage(translate("There is no posterior sample to draw.")));
        return;
    }
    const QString widthText = textBox1->text();
    if (!agreedToKernelWidth(widthText))
        return;
    GraphPlot plot;
    {
        const WaitCursor waiting;
        try {
            plot = computeGraph(samples(), widthText.toStdString(), symbols());
        } catch (const DrawingRefused& e) {
            // The picture shown and the report stay as they were.
            dialogs_.error(this, windowMessage(translate("Cannot draw the graph:\n%1"), {fromUtf8(e.what())}));
            return;
        }
    }
    shownPlot_ = std::move(plot);
    showPicture();

    if (!fout)
        return;
    try {
        report::writeGraphBlock(*fout, kind_.parameter, shownPlot_->kernelWidth, shownPlot_->mode);
        // The report is open to the user while the window is shown: every drawing is in it.
        fout->flush();
    } catch (const ReportWriteError& e) {
        dialogs_.error(this, messageSentence(e.what()));
    }
}

bool GraphWindow::agreedToKernelWidth(const QString& widthText)
{
    const std::string text = widthText.toStdString();
    const ParsedNumber width = parseNumber(text, symbols());
    // A width that is no positive number is refused when it is read for the drawing.
    if (!width || !std::isfinite(width.value) || !(width.value > 0.0))
        return true;
    QStringList doubts;
    if (width.oddlyGrouped) {
        const MisreadNumber misread{0, text, quotedText(widthText).toStdString(), width.value,
                                    symbols().groupSeparator, symbols().decimalSeparator};
        doubts.append(QString::fromStdString(describeMisreading(
            translate("The kernel width %3 was read as %4, since %5 separates groups of digits in this number "
                      "format."),
            std::string(), misread)));
    }
    const std::span<const double> x = samples();
    const double range = x.back() - x.front();
    if (range > 0.0 && std::isfinite(range)) {
        const QString shown = quotedText(widthText);
        switch (kernelWidthReach(width.value, range, x.size())) {
        case KernelWidthReach::betweenGridPoints:
            doubts.append(windowMessage(translate("The kernel width %1 is so small that each kernel, 8 widths across, "
                                                  "is narrower than the spacing %2 of the points at which the curve "
                                                  "is drawn: the samples fall between them, and the curve shows "
                                                  "spikes, not a density."),
                                        {shown, QString::fromStdString(formatGeneral(range / gridIntervals, symbols()))}));
            break;
        case KernelWidthReach::flat:
            doubts.append(windowMessage(translate("The kernel width %1 is so large against the range %2 of the "
                                                  "sample that the curve is flat within rounding and shows no "
                                                  "density."),
                                        {shown, QString::fromStdString(formatGeneral(range, symbols()))}));
            break;
        case KernelWidthReach::shows:
            break;
        }
    }
    if (doubts.isEmpty())
        return true;
    doubts.append(windowMessage(translate("Choose OK to draw anyway, or Cancel to keep the picture as it is.")));
    return dialogs_.confirm(this, doubts.join(QStringLiteral("\n\n")));
}

void GraphWindow::buttonReDraw_Click()
{
    DrawGraph();
}

void GraphWindow::buttonSave_Click()
{
    saveFileDialog1.fileName.clear();
    saveFileDialog1.filter = saveFilterList();
    saveFileDialog1.defaultSuffix = QStringLiteral("bmp");
    saveFileDialog1.directory = pictureFolder.isEmpty() ? reportFolder() : pictureFolder;
    QString filter;
    const std::optional<QString> chosen = dialogs_.saveFileName(this, saveFileDialog1, &filter);
    if (!chosen || pw <= 0)
        return;
    const std::optional<QString> named = savedPictureName(*chosen, filter);
    // An input is named as such, also under a name that would be refused for its ending.
    const QString& path = named ? *named : *chosen;
    const NamedPath inputs[] = {{KORVANE_NOOP_TRANSLATE("the data file"), dataFile},
                                {KORVANE_NOOP_TRANSLATE("the report file"), fout ? fout->path() : std::string()}};
    const NamedPath outputs[] = {{KORVANE_NOOP_TRANSLATE("the picture"), systemFileName(path)}};
    if (const auto clash = findOutputClash(inputs, outputs)) {
        dialogs_.error(this, windowMessage(translate("Nothing was saved: %1."), {fromUtf8(clash->c_str())}));
        return;
    }
    if (!named) {
        dialogs_.error(this, windowMessage(translate("Nothing was saved: a picture needs a name ending in .bmp, .png, "
                                                     ".svg or .pdf (in any case), or no ending for the chosen "
                                                     "type, not \"%1\"."),
                                           {QFileInfo(path).fileName()}));
        return;
    }
    // Asked only now, so that a file that is an input is refused, never offered for replacing.
    if (!agreedToReplace(dialogs_, this, path))
        return;
    try {
        savePicture(systemFileName(path), *pictureFormatOfName(path.toStdString()), pw, ph,
                    [this](Picture& p) { paintShown(p); });
    } catch (const std::runtime_error& e) {
        // The message names the picture and the reason.
        dialogs_.error(this, messageSentence(e.what()));
        return;
    }
    pictureFolder = QFileInfo(path).absolutePath();
    dialogs_.message(this, path + QStringLiteral(" was saved."));
}

QString GraphWindow::reportFolder() const
{
    if (!fout)
        return QString();
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(fout->path()))).absolutePath();
}

void GraphWindow::buttonClose_Click()
{
    close();
}

std::span<const double> GraphWindow::samples() const noexcept
{
    const auto count = static_cast<std::size_t>(std::max(cmmn::n_data, 0));
    return std::span<const double>(samples_).first(std::min(count, samples_.size()));
}

const RegionalSymbols& GraphWindow::symbols() const noexcept
{
    return fout ? fout->symbols() : RegionalSymbols::user();
}

GraphMu::GraphMu(UserDialogs& dialogs, QWidget* parent)
    : GraphWindow(graphMu, muLayout, cmmn::smpl_mu, dialogs, parent)
{
}

GraphSgm::GraphSgm(UserDialogs& dialogs, QWidget* parent)
    : GraphWindow(graphSgm, sgmLayout, cmmn::smpl_sgm, dialogs, parent)
{
}

} // namespace Korvane
