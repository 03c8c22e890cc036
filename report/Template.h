#pragma once

#include "report/ReportObject.h"

#include <QByteArray>
#include <QMargins>
#include <QString>

#include <vector>

namespace qlk::report {

enum class Orientation { Portrait, Landscape };

// The ranges a template's values must lie in (report/TEMPLATE_FORMAT.md).
// Templates are downloaded, so every figure is checked: with these bounds no
// sum or product the engine forms from them leaves the range of an int.
struct TemplateLimits {
    static constexpr double kMaxPageMm = 1000.0;    // page width and height
    static constexpr int kMaxUnits = 10000;         // positions, sizes, margins
    static constexpr int kMaxCells = 200;           // band columns, band rows
    static constexpr int kMaxLineWidth = 1000;      // units
    static constexpr double kMaxFontSize = 1000.0;  // points
};

// The page a template is designed for. Size in millimetres as written
// (portrait figures; landscape swaps them), margins in page units.
struct PageSpec {
    double widthMm = 100.0;
    double heightMm = 150.0;
    Orientation orientation = Orientation::Portrait;
    QMargins margins;  // left, top, right, bottom, page units
};

// The data band: one cell per data-set record, filled left to right and top to
// bottom, `columns` x `rows` cells to a page (1 x 1 for a label printer, 2 x 2
// or 2 x 3 for the 4- and 6-per-sheet layouts). Cell size in page units.
struct BandSpec {
    int width = 0;
    int height = 0;
    int columns = 1;
    int rows = 1;
    int perPage() const { return columns * rows; }
};

struct Template {
    QString fileName;  // where it was read from, for messages
    PageSpec page;
    BandSpec band;
    std::vector<ReportObject> objects;  // in drawing order
};

// Reads a template file (the XML format described in report/TEMPLATE_FORMAT.md).
// Throws ReportError naming the file and the line when the file cannot be read,
// is not well formed, names an unknown element or attribute, carries a value
// that is not valid, or points a picture outside the program folder.
Template readTemplate(const QString& path);
Template parseTemplate(const QByteArray& xml, const QString& fileName);

// Resolves a picture path written in a template against the program folder.
// Throws ReportError when the path is absolute, climbs out with "..", or leads
// outside the program folder through a symbolic link. An empty result means
// the file is not there.
QString resolveProgramFile(const QString& relative, const QString& fileName, qint64 line);

}  // namespace qlk::report
