/*
 * Shows two lines of text and a progress bar in a top-level window, and adapts that window to the
 * interface through which a sampler reports. The controls are built once; each update then changes
 * texts and bar, repaints, and handles pending events before returning to the caller.
 */
#include "sampler/disp_message_window.h"

#include "widgets/form_layout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace Korvane {

// Qt::Window keeps this a separate window even when it has a parent.
DispMessageWindow::DispMessageWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    InitializeComponent();
}

void DispMessageWindow::InitializeComponent()
{
    setObjectName(QStringLiteral("DispMessage"));
    setWindowTitle(QStringLiteral("DispMessage"));
    const FormScale scale(font(), QSize(6, 12));

    label2 = new QLabel(QStringLiteral("label2"), this);
    label2->setObjectName(QStringLiteral("label2"));
    label2->move(scale.rect(49, 81, 35, 12).topLeft());
    fitToText(*label2);

    label1 = new QLabel(QStringLiteral("label1"), this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setFont(japaneseFont(QStringLiteral("MS UI Gothic"), 12));
    label1->move(scale.rect(48, 38, 46, 16).topLeft());
    fitToText(*label1);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setGeometry(scale.rect(48, 102, 342, 16));
    progressBar->setRange(0, 1);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);

    resize(scale.size(438, 135));
}

void DispMessageWindow::ShowMessage(const QString& line1, const QString& line2, int done, int total)
{
    label1->setText(line1);
    fitToText(*label1);
    label2->setText(line2);
    fitToText(*label2);
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so the upper end is at least
    // 1. Qt ignores values outside the range, hence the clamp: 7 of 5 shows as 5.
    progressBar->setRange(0, std::max(total, 1));
    progressBar->setValue(std::clamp(done, 0, std::max(total, 1)));
    // repaint draws at once, where update would only queue a paint event.
    repaint();
    QCoreApplication::processEvents();
}

DispMessageDisplay::DispMessageDisplay() : window_(std::make_unique<DispMessageWindow>()) {}

DispMessageDisplay::~DispMessageDisplay() = default;

void DispMessageDisplay::show()
{
    window_->show();
}

// A window that the user closed during the run stays closed: its later updates change
// the hidden texts and still process events, so the run goes on to its end.
void DispMessageDisplay::update(const std::string& line1, const std::string& line2, int done,
                                int total)
{
    window_->ShowMessage(QString::fromStdString(line1), QString::fromStdString(line2), done, total);
}

void DispMessageDisplay::close()
{
    // Closing only hides the window, as no delete-on-close attribute is set; it is destroyed with
    // this display.
    window_->close();
}

ProgressDisplayFactory dispMessageWindows()
{
    // Each call of the factory builds a new widget, so it belongs on the GUI thread, after the
    // QApplication exists.
    return [] { return std::make_unique<DispMessageDisplay>(); };
}

} // namespace Korvane
