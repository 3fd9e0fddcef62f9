#pragma once

#include <optional>
#include <string_view>

#include <QImage>
#include <QString>

#include "messages.h"

namespace tavolin {

// The files the chart's context menu writes, and only when the user asks for one.

// Write a spectrum CSV or export as the window's model gives it (MainWindowModel::SpectrumCsvFile,
// SpectrumExportFile), or `image` as a PNG, to `path`, whole or not at all (WriteWholeFile): a
// failed save leaves the file that was there. Nothing on success, else the message naming the
// file and why.
std::optional<Message> SaveSpectrumCsv(const QString& path, std::string_view text);
std::optional<Message> SaveChartPng(const QString& path, const QImage& image);

}  // namespace tavolin
