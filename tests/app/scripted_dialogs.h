#pragma once

#include "widgets/user_dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace Korvane::test {

// Answers the file dialogs, confirmations and questions from a script and keeps every
// request and message. A null answer, or an exhausted script, is a cancelled dialog, and an
// exhausted script of confirmations or questions answers Cancel or No. A save dialog reports
// the next scripted filter as chosen, or the request's first filter when the script has none.
// `calls` names every dialog in the order shown: "open", "save", "message", "error",
// "confirm", "question".
class ScriptedDialogs final : public UserDialogs {
public:
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QString> saveFilterAnswers;
    std::deque<bool> questionAnswers;
    std::vector<FileRequest> openRequests;
    std::vector<FileRequest> saveRequests;
    QStringList messages;
    QStringList errors;
    std::deque<bool> confirmAnswers; // OK when true
    QStringList confirmations;       // the texts asked about
    QStringList questions;
    QStringList calls;

    std::optional<QString> openFileName(QWidget*, const FileRequest& request) override
    {
        calls.append(QStringLiteral("open"));
        openRequests.push_back(request);
        return next(openAnswers);
    }
    std::optional<QString> saveFileName(QWidget*, const FileRequest& request,
                                        QString* chosenFilter) override
    {
        calls.append(QStringLiteral("save"));
        saveRequests.push_back(request);
        QString filter = request.filter.section(QStringLiteral(";;"), 0, 0);
        if (!saveFilterAnswers.empty()) {
            filter = saveFilterAnswers.front();
            saveFilterAnswers.pop_front();
        }
        if (chosenFilter)
            *chosenFilter = filter;
        return next(saveAnswers);
    }
    void message(QWidget*, const QString& text) override
    {
        calls.append(QStringLiteral("message"));
        messages.append(text);
    }
    void error(QWidget*, const QString& text) override
    {
        calls.append(QStringLiteral("error"));
        errors.append(text);
    }
    bool confirm(QWidget*, const QString& text) override
    {
        calls.append(QStringLiteral("confirm"));
        confirmations.append(text);
        if (confirmAnswers.empty())
            return false;
        const bool ok = confirmAnswers.front();
        confirmAnswers.pop_front();
        return ok;
    }
    bool question(QWidget*, const QString& text) override
    {
        calls.append(QStringLiteral("question"));
        questions.append(text);
        if (questionAnswers.empty())
            return false;
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }

private:
    static std::optional<QString> next(std::deque<QString>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isNull())
            return std::nullopt;
        return answer;
    }
};

} // namespace Korvane::test
