#pragma once

#include "widgets/user_dialogs.h"
#include "graphs/graph_drawing.h"

#include <QDialog>
#include <QRect>
#include <QString>
#include <QSize>

#include <optional>
#include <span>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Korvane {

class Picture;
class ReportWriter;

// Where a graph window's controls are designed to be, for a given font cell.
struct GraphWindowLayout {
    QSize designCell;
    QSize clientArea;
    QRect label1;
    QRect textBox1;
    QRect buttonReDraw;
    QRect buttonSave;
    QRect buttonClose;
    QRect pictureBox1;
};

// A window that shows the smoothed posterior density of one parameter, redraws it with
// another kernel width and saves it as a bitmap or a vector picture. Every drawing appends
// its kernel width and mode to the report.
class GraphWindow : public QDialog {
    Q_OBJECT

public:
    // The open report, lent by the caller before the window is shown; never closed here.
    ReportWriter* fout = nullptr;
    // The data file of the report, which Save must not write over; empty: none.
    std::string dataFile;
    // The folder the Save dialog opens in, that of the last picture saved; empty: the
    // report's. The caller may read it when the window has closed and hand it on.
    QString pictureFolder;
    // The picture's size in the screen's pixels: the picture box's size times the device
    // pixel ratio. Set as the window is shown, and again at every later size.
    int pw = 0;
    int ph = 0;

    ~GraphWindow() override;

    void DrawGraph();
    void buttonReDraw_Click();
    void buttonSave_Click();
    void buttonClose_Click();

protected:
    GraphWindow(const GraphKind& kind, const GraphWindowLayout& layout,
                const std::vector<double>& samples, UserDialogs& dialogs, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitializeComponent(const GraphWindowLayout& layout);
    // Runs once, as the window is first shown: the first drawing and its report lines.
    void Load();
    // Fits the picture box to a client area of this size and paints the picture anew.
    void placePicture(QSize client);
    // The picture box right of the buttons, filling the client area; pw and ph follow it.
    void fitPictureBox(QSize client);
    // Where no window manager has maximised the window in time, it takes the screen's work
    // area itself.
    void maximiseWithoutWindowManager();
    // Asks the user before a width that was most likely misread or cannot show a density is
    // drawn; true to draw.
    bool agreedToKernelWidth(const QString& widthText);
    QString reportFolder() const;
    // Paints the picture of the last drawing: white before the first.
    void paintShown(Picture& picture) const;
    void showPicture();
    std::span<const double> samples() const noexcept;
    const RegionalSymbols& symbols() const noexcept;

    QLabel* label1 = nullptr;
    QLineEdit* textBox1 = nullptr;
    QPushButton* buttonReDraw = nullptr;
    QPushButton* buttonSave = nullptr;
    QPushButton* buttonClose = nullptr;
    FileRequest saveFileDialog1;
    QLabel* pictureBox1 = nullptr;

    const GraphKind& kind_;
    const std::vector<double>& samples_;
    UserDialogs& dialogs_;
    std::optional<GraphPlot> shownPlot_;
    QSize designedSize_;
    bool loaded_ = false;
    // Maximised, by a window manager or by the window itself.
    bool sized_ = false;
    // While the window sets its own maximised geometry.
    bool maximisingItself_ = false;
};

// The posterior density of mu.
class GraphMu : public GraphWindow {
    Q_OBJECT

public:
    explicit GraphMu(UserDialogs& dialogs = qtUserDialogs(), QWidget* parent = nullptr);
};

// The posterior density of sgm.
class GraphSgm : public GraphWindow {
    Q_OBJECT

public:
    explicit GraphSgm(UserDialogs& dialogs = qtUserDialogs(), QWidget* parent = nullptr);
};

} // namespace Korvane
