/*
 * Encodes a Qt file name as bytes through Qt's own conversion.
 */
#include "graphs/qt_file_name.h"

#include <QFile>

namespace Korvane {

std::string systemFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

} // namespace Korvane
