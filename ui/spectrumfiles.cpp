#include "spectrumfiles.h"

#include <QImageWriter>
#include <QSaveFile>

#include "resultformat.h"

namespace tavolin {

namespace {

std::optional<QString> Commit(QSaveFile& file)
{
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

}  // namespace

QByteArray SpectrumCsv(const Grid& spectrum)
{
    QByteArray csv("energy_keV,relative_fluence\n");
    for (int i = 1; i <= 300; ++i) {
        csv += QByteArray::fromStdString(FormatShortest(0.5 * i));
        csv += ',';
        csv += QByteArray::fromStdString(FormatShortest(spectrum[i]));
        csv += '\n';
    }
    return csv;
}

std::optional<QString> SaveSpectrumCsv(const QString& path, const Grid& spectrum)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.write(SpectrumCsv(spectrum));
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
