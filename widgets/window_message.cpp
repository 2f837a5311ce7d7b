/*
 * Converts Qt arguments to UTF-8 for fillMessage and the filled pattern back to QString.
 */
#include "widgets/window_message.h"

#include "common/message_text.h"

#include <string>
#include <string_view>
#include <vector>

namespace Korvane {

QString windowMessage(const char* pattern, std::initializer_list<QString> args)
{
    std::vector<std::string> texts;
    texts.reserve(args.size());
    for (const QString& arg : args)
        texts.push_back(arg.toStdString());
    // These views point into texts, which must stay unchanged until fillMessage returns.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    return QString::fromStdString(fillMessage(pattern, views));
}

} // namespace Korvane
