/*
 * Decodes UTF-8 before capitalising the first UTF-16 unit, leaving empty text untouched.
 */
#include "widgets/message_sentence.h"

namespace Korvane {

QString messageSentence(const char* message)
{
    QString text = QString::fromUtf8(message);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace Korvane
