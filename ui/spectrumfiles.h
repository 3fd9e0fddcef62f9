#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "module1.h"

namespace tavolin {

// The files the chart's context menu writes, and only when the user asks for one.

// The spectrum as CSV: the header "energy_keV,relative_fluence", then one row per bin
// 1..300, "0.5·i,spectrum[i]", each number in its shortest text that reads back as the same
// double, lines ending in "\n".
QByteArray SpectrumCsv(const Grid& spectrum);

// Write the CSV of `spectrum`, or `image` as a PNG, to `path`, replacing the file only once
// the whole of it has been written. Nothing on success, else why it failed.
std::optional<QString> SaveSpectrumCsv(const QString& path, const Grid& spectrum);
std::optional<QString> SaveChartPng(const QString& path, const QImage& image);

}  // namespace tavolin
