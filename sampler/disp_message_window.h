#pragma once

#include "sampler/progress_display.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

namespace Korvane {

// The progress window of one sampler run: two lines of text and a bar for the
// iterations done.
class DispMessageWindow : public QWidget {
    Q_OBJECT

public:
    explicit DispMessageWindow(QWidget* parent = nullptr);

    // New texts and progress, painted at once; then every waiting event of the program
    // is processed, since the run holds the window thread between these calls.
    void ShowMessage(const QString& line1, const QString& line2, int done, int total);

private:
    void InitializeComponent();

    QLabel* label1 = nullptr;
    QLabel* label2 = nullptr;
    QProgressBar* progressBar = nullptr;
};

// The sampler's view of a DispMessageWindow, which it owns.
class DispMessageDisplay final : public ProgressDisplay {
public:
    DispMessageDisplay();
    ~DispMessageDisplay() override;

    void show() override;
    void update(const std::string& line1, const std::string& line2, int done, int total) override;
    void close() override;

    DispMessageWindow& window() noexcept { return *window_; }

private:
    std::unique_ptr<DispMessageWindow> window_;
};

// Makes a progress window for every sampler of a run.
ProgressDisplayFactory dispMessageWindows();

} // namespace Korvane
