#include "spectrumfiles.h"

#include <QImageWriter>
#include <QSaveFile>


namespace tavolin {

namespace {

std::optional<QString> Commit(QSaveFile& file)
{
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

}  // namespace

std::optional<QString> SaveSpectrumCsv(const QString& path, const std::string& csv)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(QByteArray::fromStdString(csv));
    return Commit(file);
}

std::optional<QString> SaveChartPng(const QString& path, const QImage& image)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return writer.errorString();
    }
    return Commit(file);
}

}  // namespace tavolin
