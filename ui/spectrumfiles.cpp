#include "spectrumfiles.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>

#include "filewrite.h"

namespace tavolin {

namespace {

std::filesystem::path FileSystemPath(const QString& path) { return std::filesystem::path(path.toStdString()); }

}  // namespace

std::optional<Message> SaveSpectrumCsv(const QString& path, std::string_view text)
{
    return WriteWholeFile(FileSystemPath(path), text);
}

std::optional<Message> SaveChartPng(const QString& path, const QImage& image)
{
    // Encoded in memory first, so that the file is written in one piece like the others.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return Message(MessageCode::FileCannotWrite,
                       {Arg("file", path.toStdString()), Arg("reason", writer.errorString().toStdString())});
    return WriteWholeFile(FileSystemPath(path), std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

}  // namespace tavolin
