#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "grid.h"
#include "spectrumcsv.h"

namespace tavolin {

// The files the chart's context menu writes, and only when the user asks for one.

// Write the CSV of `spectrum` (SpectrumCsv), or `image` as a PNG, to `path`, replacing the file only once
// the whole of it has been written. Nothing on success, else why it failed.
// With the record of the OK that produced it, the CSV starts with its comment lines
// (SpectrumCsvComments).
std::optional<QString> SaveSpectrumCsv(const QString& path, const Grid& spectrum,
                                       const std::optional<OkRecord>& record = std::nullopt);
std::optional<QString> SaveChartPng(const QString& path, const QImage& image);

}  // namespace tavolin
