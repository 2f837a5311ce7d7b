#pragma once

#include "widgets/user_dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace Korvane::test {

// Answers the file dialogs and confirmations from a script and keeps every request and
// message. A null answer, or an exhausted script, is a cancelled dialog. A save dialog reports the next
// scripted filter as chosen, or the request's first filter when the script has none.
class ScriptedDialogs final : public UserDialogs {
public:
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<QString> saveFilterAnswers;
    std::vector<FileRequest> openRequests;
    std::vector<FileRequest> saveRequests;
    QStringList messages;
    QStringList errors;
    std::deque<bool> confirmAnswers; // OK when true
    QStringList confirmations;       // the texts asked about

    std::optional<QString> openFileName(QWidget*, const FileRequest& request) override
    {
        openRequests.push_back(request);
        return next(openAnswers);
    }
    std::optional<QString> saveFileName(QWidget*, const FileRequest& request,
                                        QString* chosenFilter) override
    {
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
    void message(QWidget*, const QString& text) override { messages.append(text); }
    void error(QWidget*, const QString& text) override { errors.append(text); }
    bool confirm(QWidget*, const QString& text) override
    {
        confirmations.append(text);
        if (confirmAnswers.empty())
            return false;
        const bool ok = confirmAnswers.front();
        confirmAnswers.pop_front();
        return ok;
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
