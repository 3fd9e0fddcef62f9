#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <string>

namespace tavolin {

// The files the chart's context menu writes, and only when the user asks for one.

// Write a spectrum CSV as the window's model gives it (MainWindowModel::SpectrumCsvFile), or
// `image` as a PNG, to `path`, replacing the file only once the whole of it has been written.
// Nothing on success, else why it failed.
std::optional<QString> SaveSpectrumCsv(const QString& path, const std::string& csv);
std::optional<QString> SaveChartPng(const QString& path, const QImage& image);

}  // namespace tavolin
