#include "graphs/qt_file_name.h"

#include <QByteArray>
#include <QFile>

#include <stdexcept>

namespace Korvane {

std::string systemFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

QString qtFileName(const std::string& path)
{
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    QString name = QFile::decodeName(bytes);
    if (QFile::encodeName(name) != bytes)
        throw std::runtime_error(
            "the name is not valid UTF-8; the file would be written under another name");
    return name;
}

} // namespace Korvane
