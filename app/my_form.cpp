#include "app/my_form.h"

#include "analysis/analysis_run.h"
#include "analysis/data_file_error.h"
#include "analysis/data_loader.h"
#include "analysis/report_writer.h"
#include "common/message_text.h"
#include "files/file_identity.h"
#include "widgets/form_layout.h"
#include "widgets/window_message.h"
#include "graphs/graph_window.h"
#include "graphs/qt_file_name.h"
#include "sampler/disp_message_window.h"
#include "widgets/message_sentence.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <new>
#include <utility>

namespace Korvane {
namespace {

const QString dataFileTitle = QStringLiteral("入力データファイル名 ?");
const QString reportFileTitle = QStringLiteral("出力データファイル名 ?");
const QString textFileFilter = QStringLiteral("Text File (*.txt)");
const QString runningText = QStringLiteral("計算中です。");

QString fromUtf8(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

MyForm::MyForm(UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Window), dialogs_(dialogs)
{
    InitializeComponent();
}

void MyForm::InitializeComponent()
{
    setObjectName(QStringLiteral("MyForm"));
    setWindowTitle(QStringLiteral("MyForm"));
    const FormScale scale(font(), QSize(6, 12));

    // Created in tab order, so that Tab and the first focus follow it.
    buttonGO = new QPushButton(QStringLiteral("GO"), this);
    buttonGO->setObjectName(QStringLiteral("buttonGO"));
    buttonGO->setGeometry(scale.rect(37, 117, 75, 23));

    label1 = new QLabel(QStringLiteral("GO ボタンをクリックして下さい"), this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setFont(japaneseFont(QStringLiteral("MS UI Gothic"), 12));
    label1->move(scale.rect(48, 56, 188, 16).topLeft());
    fitToText(*label1);

    buttonClose = new QPushButton(QStringLiteral("Close"), this);
    buttonClose->setObjectName(QStringLiteral("buttonClose"));
    buttonClose->setGeometry(scale.rect(161, 117, 75, 23));

    buttonGO->setToolTip(QString::fromUtf8(translate("Choose a data file and a report file, then run the analysis")));
    buttonClose->setToolTip(QString::fromUtf8(translate("End the program")));

    setTabOrder(buttonGO, buttonClose);
    buttonGO->setFocus();
    resize(scale.size(284, 262));

    openFileDialog1.fileName = QStringLiteral("openFileDialog1");
    connect(buttonGO, &QPushButton::clicked, this, &MyForm::buttonGO_Click);
    connect(buttonClose, &QPushButton::clicked, this, &MyForm::buttonClose_Click);
}

double MyForm::scale_sgm(double acpt_r, int& ck)
{
    return Korvane::scale_sgm(acpt_r, ck);
}

void MyForm::buttonGO_Click()
{
    if (running_)
        return;

    // 1. The data file.
    openFileDialog1.title = dataFileTitle;
    openFileDialog1.filter = textFileFilter;
    openFileDialog1.fileName = std::exchange(startFile_, QString());
    openFileDialog1.directory = openFileDialog1.fileName.isEmpty() ? QString() : QFileInfo(openFileDialog1.fileName).absolutePath();
    const std::optional<QString> dataPath = dialogs_.openFileName(this, openFileDialog1);
    if (!dataPath)
        return;

    // 2. Open and read it now, so that a file the analysis refuses is refused before any
    // report file exists.
    const std::string dataFile = systemFileName(*dataPath);
    std::string dataName; // the file that was read, as the report names it
    std::vector<double> observations;
    std::optional<MisreadNumber> misread;
    try {
        DataFileRead file = readDataFile(dataFile);
        dataName = std::move(file.resolvedName);
        observations = std::move(file.read.values);
        misread = std::move(file.read.firstMisread);
        checkObservations(observations);
    } catch (const DataFileError& e) {
        dialogs_.error(this, windowMessage(translate("Cannot read the data file:\n%1"), {fromUtf8(e.what())}));
        return;
    } catch (const DataRefused& e) {
        dialogs_.error(this, windowMessage(translate("The data in %1 cannot be analysed:\n%2"),
                                    {*dataPath, fromUtf8(e.what())}));
        return;
    }
    // A number that was most likely misread: the user decides before anything is written.
    if (misread &&
        !dialogs_.confirm(this, QString::fromStdString(describeMisreading(
                                    translate("The number %3 on line %2 of %1 was read as %4, since %5 "
                                              "separates groups of digits in this number format.\n\n"
                                              "Choose OK to analyse the data as read, or Cancel to "
                                              "stop without writing anything."),
                                    dataPath->toStdString(), *misread))))
        return;

    // 3. The report file.
    saveFileDialog1.title = reportFileTitle;
    saveFileDialog1.filter = textFileFilter;
    saveFileDialog1.fileName.clear();
    saveFileDialog1.defaultSuffix = QStringLiteral("txt");
    saveFileDialog1.directory = QFileInfo(*dataPath).absolutePath();
    const std::optional<QString> reportPath = dialogs_.saveFileName(this, saveFileDialog1);
    if (!reportPath)
        return;
    // However it is spelt, the report must not write over the data.
    const NamedPath inputs[] = {{KORVANE_NOOP_TRANSLATE("the data file"), dataFile}};
    const NamedPath outputs[] = {{KORVANE_NOOP_TRANSLATE("the report file"), systemFileName(*reportPath)}};
    if (const auto clash = findOutputClash(inputs, outputs)) {
        dialogs_.error(this, windowMessage(translate("Nothing was written: %1.\nChoose another report file."),
                                    {fromUtf8(clash->c_str())}));
        return;
    }
    // Asked only now, so that the data file is refused, never offered for replacing.
    if (!agreedToReplace(dialogs_, this, *reportPath))
        return;

    // 4. Open the report; an existing file is replaced once the analysis is complete.
    std::unique_ptr<ReportWriter> fout;
    try {
        fout = std::make_unique<ReportWriter>(systemFileName(*reportPath));
    } catch (const ReportWriteError& e) {
        // The message names the report file and the reason.
        dialogs_.error(this, messageSentence(e.what()));
        return;
    }

    // 5. From here on the window only closes, once the report is complete.
    running_ = true;
    buttonGO->setEnabled(false);
    label1->setText(runningText);
    fitToText(*label1);

    analyseAndReport(dataName, observations, *fout, *reportPath);

    running_ = false;
    close();
}

void MyForm::analyseAndReport(const std::string& dataName, const std::vector<double>& observations,
                              ReportWriter& fout, const QString& reportPath)
{
    // 6. The analysis; 7. the graph windows, one after the other.
    try {
        runAnalysis(dataName, observations, fout, dispMessageWindows());
        // The Save dialog opens where the last picture went, at first beside the report.
        QString pictureFolder = QFileInfo(reportPath).absolutePath();
        {
            GraphMu graph(dialogs_, this);
            graph.fout = &fout;
            graph.dataFile = dataName;
            graph.pictureFolder = pictureFolder;
            graph.exec();
            pictureFolder = graph.pictureFolder;
        }
        {
            GraphSgm graph(dialogs_, this);
            graph.fout = &fout;
            graph.dataFile = dataName;
            graph.pictureFolder = pictureFolder;
            graph.exec();
        }
    } catch (const TuningNotConverged& e) {
        // The report ends with a line saying so; it is closed and kept below.
        dialogs_.error(this, windowMessage(translate("The sampler could not be tuned for these data: the acceptance "
                                              "rates were still outside 0.3 to 0.5 after %1 tuning stages."),
                                    {QString::number(e.stages())}));
    } catch (const ReportWriteError& e) {
        abandonReport(fout, messageSentence(e.what()), reportPath);
        return;
    } catch (const std::bad_alloc&) {
        abandonReport(fout, windowMessage(translate("Not enough memory to complete the analysis.")), reportPath);
        return;
    } catch (const std::exception& e) {
        // Nothing may leave a click handler.
        abandonReport(fout, windowMessage(translate("The analysis stopped: %1"), {fromUtf8(e.what())}), reportPath);
        return;
    }

    // 8. Close the report; 9. say so.
    try {
        fout.close();
    } catch (const ReportWriteError& e) {
        dialogs_.error(this, messageSentence(e.what()));
        return;
    }
    dialogs_.message(this, reportPath + QStringLiteral(" was saved."));
}

void MyForm::abandonReport(ReportWriter& fout, const QString& problem, const QString& reportPath)
{
    // Before the analysis was complete nothing has replaced the file at the report's path.
    const bool replaced = fout.isPublished();
    QString text = problem;
    if (!fout.isInPlace())
        text = replaced ? windowMessage(translate("%1\nThe report %2 holds the analysis, but not all of its graph blocks."),
                                 {problem, reportPath})
                        : windowMessage(translate("%1\n%2 was left as it was."), {problem, reportPath});
    dialogs_.error(this, text);
    if (!replaced) {
        fout.discard();
        return;
    }
    try {
        fout.close();
    } catch (const ReportWriteError&) {
        // Already reported: the report is incomplete either way.
    }
}

void MyForm::startWith(const QString& dataFile)
{
    if (dataFile.isEmpty())
        return;
    startFile_ = QFileInfo(dataFile).absoluteFilePath();
    QTimer::singleShot(0, this, &MyForm::buttonGO_Click);
}

void MyForm::buttonClose_Click()
{
    close();
}

void MyForm::reject()
{
    if (!running_)
        QDialog::reject();
}

void MyForm::closeEvent(QCloseEvent* event)
{
    // The analysis holds the window thread and owns the report until it ends, so a close
    // request during it (processed inside a progress update) is refused.
    if (running_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MyForm::keyPressEvent(QKeyEvent* event)
{
    // A main window does not close on Escape, as a dialog would.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace Korvane
