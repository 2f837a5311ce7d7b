#include "widgets/message_sentence.h"

#include "common/message_text.h"

namespace Korvane {

QString messageSentence(const char* message)
{
    QString text = QString::fromUtf8(message);
    if (text.isEmpty())
        return text;
    text[0] = text[0].toUpper();
    // TRANSLATORS: a message of the command line's kind ("cannot write the report file r.txt:
    // No space left on device") shown as a sentence of its own in a message box. English
    // leaves it as it is; a language whose sentences end with a mark of their own adds it.
    return QString::fromUtf8(fillMessage(translate("%1"), {text.toStdString()}));
}

} // namespace Korvane
