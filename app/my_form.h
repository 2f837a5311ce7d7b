#pragma once

#include "widgets/user_dialogs.h"

#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace Korvane {

class ReportWriter;

// The main window: GO runs one analysis from the data file to the graphs, Close ends the
// program. The window closes itself when the analysis is done.
class MyForm : public QDialog {
    Q_OBJECT

public:
    explicit MyForm(UserDialogs& dialogs = qtUserDialogs(), QWidget* parent = nullptr);

    // The tuning rule of the analysis run: the factor for a proposal standard deviation
    // after a stage with acceptance rate acpt_r; adds 1 to ck when it is not 1.
    static double scale_sgm(double acpt_r, int& ck);

    void buttonGO_Click();
    void buttonClose_Click();

    // Runs GO once the window is shown, with `dataFile` chosen in the data file dialog: the
    // program opened with a file. The dialog still asks, so that the user may take another.
    void startWith(const QString& dataFile);

    // True from the moment GO starts the analysis until the report is closed.
    bool isRunning() const noexcept { return running_; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void InitializeComponent();
    // From the analysis run to the closed report; the report is open when this is called.
    // `dataName` is the data file's resolved name, which the report's first line shows.
    void analyseAndReport(const std::string& dataName, const std::vector<double>& observations,
                          ReportWriter& fout, const QString& reportPath);
    void abandonReport(ReportWriter& fout, const QString& problem, const QString& reportPath);

    QPushButton* buttonGO = nullptr;
    FileRequest openFileDialog1;
    FileRequest saveFileDialog1;
    QLabel* label1 = nullptr;
    QPushButton* buttonClose = nullptr;

    UserDialogs& dialogs_;
    bool running_ = false;
    QString startFile_; // for the first data file dialog only
};

} // namespace Korvane
