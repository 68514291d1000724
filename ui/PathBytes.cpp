/*
 * Converts paths between QString and the system's bytes with QFile's file-name encoding; explicit
 * lengths keep any embedded zero bytes.
 */
#include "PathBytes.h"

#include <QByteArray>
#include <QFile>

std::string PathBytesFromString(const QString& strPath)
{
    const QByteArray bytes = QFile::encodeName(strPath);
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString StringFromPathBytes(const std::string& strBytes)
{
    return QFile::decodeName(QByteArray(strBytes.data(), static_cast<qsizetype>(strBytes.size())));
}
