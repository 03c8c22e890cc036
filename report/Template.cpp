/*
 * Reads a report template written in XML into a Template: a `<report>` root of version 1, at most
 * one `<page>` giving paper and margins, and exactly one `<band>` holding uniquely named text,
 * picture, barcode, line and box objects. readTemplate opens the file and hands its bytes to
 * parseTemplate, which walks the stream and builds the page, band and objects through readPage,
 * readBand and readObject. Each element's attributes pass through Attributes, which checks their
 * names against a per-element list and range-checks their values. Every refusal throws ReportError
 * through refuse(), naming the file and line. Pictures are either embedded as base64 or read from
 * a file that resolveProgramFile confines to the program folder.
 */
#include "report/Template.h"

#include "platform/FileRead.h"
#include "platform/Paths.h"
#include "report/ReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <climits>
#include <optional>

namespace qlk::report {
namespace {

// Every rejection of a template goes through here, so the message always carries the file name and
// the line the reader stood on.
[[noreturn]] void refuse(const QString& fileName, qint64 line, const QString& why) {
    throw ReportError(QStringLiteral("Modelo de relatório inválido: %1, linha %2: %3")
                          .arg(fileName)
                          .arg(line)
                          .arg(why));
}

// The attributes each element accepts. A misspelt attribute is refused rather
// than silently ignored: a person writing a template by hand learns at once.
const QSet<QString>& allowedAttributes(const QString& element) {
    static const QSet<QString> common{"name", "x", "y", "width", "height", "visible"};
    // Built once, on first use. Objects share `common`, and only the attributes listed for an
    // element may appear on it, so a `font` on a `<line>` is refused even though readObject asks
    // for it.
    static const QHash<QString, QSet<QString>> table = [] {
        QHash<QString, QSet<QString>> t;
        t["report"] = {"version"};
        t["page"] = {"width",     "height",      "orientation", "marginLeft",
                     "marginTop", "marginRight", "marginBottom"};
        t["band"] = {"width", "height", "columns", "rows"};
        t["text"] =
            common + QSet<QString>{"font", "size",  "bold",      "italic", "align", "valign",
                                   "wrap", "frame", "lineWidth", "colour", "fill",  "omitEmpty"};
        t["picture"] =
            common + QSet<QString>{"file", "smooth", "keepAspect", "frame", "lineWidth", "colour"};
        t["barcode"] = common + QSet<QString>{"type", "showText", "font", "size", "colour"};
        t["line"] = common + QSet<QString>{"lineWidth", "colour"};
        t["box"] = common + QSet<QString>{"lineWidth", "colour", "fill"};
        return t;
    }();
    // An element missing from the table gets the empty set, so any attribute it carries is
    // refused.
    static const QSet<QString> none;
    const auto it = table.find(element);
    return it == table.end() ? none : *it;
}

std::optional<ObjectKind> kindOf(const QString& element) {
    static const QHash<QString, ObjectKind> kinds{{"text", ObjectKind::Text},
                                                  {"picture", ObjectKind::Picture},
                                                  {"barcode", ObjectKind::Barcode},
                                                  {"line", ObjectKind::Line},
                                                  {"box", ObjectKind::Box}};
    const auto it = kinds.find(element);
    if (it == kinds.end())
        return std::nullopt;
    return *it;
}

// Reads the attributes of the element the reader stands on, checking each.
class Attributes {
public:
    // The line is captured here so that later value errors still point at the element's start tag,
    // even after the reader has moved into its content.
    Attributes(const QXmlStreamReader& xml, const QString& fileName)
        : attrs_(xml.attributes()), file_(fileName), line_(xml.lineNumber()) {
        const QString element = xml.name().toString();
        const QSet<QString>& allowed = allowedAttributes(element);
        for (const QXmlStreamAttribute& a : attrs_) {
            if (!allowed.contains(a.name().toString())) {
                refuse(file_, line_,
                       QStringLiteral("atributo desconhecido \"%1\" em <%2>")
                           .arg(a.name().toString(), element));
            }
        }
    }

    qint64 line() const { return line_; }
    bool has(const QString& name) const { return attrs_.hasAttribute(name); }
    QString text(const QString& name, const QString& fallback = {}) const {
        return has(name) ? attrs_.value(name).toString() : fallback;
    }

    // An integer within [low, high].
    int integer(const QString& name, int fallback, int low, int high) const {
        if (!has(name))
            return fallback;
        bool ok = false;
        // Surrounding spaces are allowed, so `width=" 12 "` reads as 12. Anything toInt rejects,
        // or anything outside [low, high], ends in bad(), which throws.
        const int value = text(name).trimmed().toInt(&ok);
        if (!ok || value < low || value > high)
            bad(name);
        return value;
    }
    // A number above 0 and at most `high`.
    double number(const QString& name, double fallback, double high) const {
        if (!has(name))
            return fallback;
        bool ok = false;
        // Decimals in templates are written with a point, whatever the locale.
        const double value = text(name).trimmed().toDouble(&ok);
        // Written as a negation so that NaN, which fails every comparison, is refused too.
        if (!ok || !(value > 0 && value <= high))
            bad(name);
        return value;
    }
    bool flag(const QString& name, bool fallback) const {
        if (!has(name))
            return fallback;
        const QString v = text(name).trimmed().toLower();
        // Case is ignored, so "TRUE" and "False" are accepted. Any other value, such as "yes", is
        // refused.
        if (v == "1" || v == "true")
            return true;
        if (v == "0" || v == "false")
            return false;
        bad(name);
    }
    QColor colour(const QString& name, const QColor& fallback) const {
        if (!has(name))
            return fallback;
        const QString v = text(name).trimmed();
        // "none" gives an invalid QColor, which the drawing treats as transparent. Otherwise
        // QColor parses the text, e.g. "#ff0000" or "red".
        if (v.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0)
            return {};
        const QColor c(v);
        if (!c.isValid())
            bad(name);
        return c;
    }
    template <typename E>
    E choice(const QString& name, E fallback, const QHash<QString, E>& options) const {
        if (!has(name))
            return fallback;
        // Matching is case-insensitive, because the option keys are all lower case and the value
        // is lowered first.
        const auto it = options.find(text(name).trimmed().toLower());
        if (it == options.end())
            bad(name);
        return *it;
    }

private:
    [[noreturn]] void bad(const QString& name) const {
        refuse(file_, line_,
               QStringLiteral("valor inválido \"%1\" no atributo \"%2\"").arg(text(name), name));
    }

    QXmlStreamAttributes attrs_;
    QString file_;
    qint64 line_;
};

using Limits = TemplateLimits;

PageSpec readPage(const Attributes& a) {
    PageSpec page;
    // A missing width or height keeps PageSpec's own default. Given values must be above 0 and at
    // most kMaxPageMm.
    page.widthMm = a.number("width", page.widthMm, Limits::kMaxPageMm);
    page.heightMm = a.number("height", page.heightMm, Limits::kMaxPageMm);
    page.orientation = a.choice<Orientation>(
        "orientation", Orientation::Portrait,
        {{"portrait", Orientation::Portrait}, {"landscape", Orientation::Landscape}});
    const auto margin = [&a](const char* name) {
        return a.integer(QLatin1String(name), 0, 0, Limits::kMaxUnits);
    };
    // QMargins takes left, top, right, bottom, which is the order the margin values are read in
    // here.
    page.margins = QMargins(margin("marginLeft"), margin("marginTop"), margin("marginRight"),
                            margin("marginBottom"));
    return page;
}

BandSpec readBand(const Attributes& a) {
    BandSpec band;
    // Every band value is at least 1, so the layout never divides by an empty cell count.
    band.width = a.integer("width", 1, 1, Limits::kMaxUnits);
    band.height = a.integer("height", 1, 1, Limits::kMaxUnits);
    band.columns = a.integer("columns", 1, 1, Limits::kMaxCells);
    band.rows = a.integer("rows", 1, 1, Limits::kMaxCells);
    return band;
}

QStringList linesOf(const QString& text) {
    // An empty text gives no lines at all, not one blank line as split would.
    if (text.isEmpty())
        return {};
    QString t = text;
    // Only CRLF is folded. A trailing newline still leaves an empty last line, e.g. "a\n" gives
    // ["a", ""].
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

ReportObject readObject(QXmlStreamReader& xml, ObjectKind kind, const QString& fileName) {
    const Attributes a(xml, fileName);
    // The name is trimmed before the empty check, so a name of spaces counts as missing.
    // Uniqueness is checked by parseTemplate.
    const QString name = a.text("name").trimmed();
    if (name.isEmpty())
        refuse(fileName, a.line(), QStringLiteral("objeto sem nome"));

    ReportObject object(kind, name);
    // Lines may run left or up, so sizes may be negative.
    const auto extent = [&a](const char* attribute) {
        return a.integer(QLatin1String(attribute), 0, -Limits::kMaxUnits, Limits::kMaxUnits);
    };
    object.setLeft(extent("x"));
    object.setTop(extent("y"));
    object.setWidth(extent("width"));
    object.setHeight(extent("height"));
    object.setVisible(a.flag("visible", true));

    // Every appearance field is read for every kind. The allowed-attribute check limits which ones
    // a given element can actually set; the rest keep their defaults.
    Appearance& look = object.appearance();
    look.fontFamily = a.text("font", look.fontFamily);
    look.fontSize = a.number("size", look.fontSize, Limits::kMaxFontSize);
    look.bold = a.flag("bold", false);
    look.italic = a.flag("italic", false);
    look.align = a.choice<HAlign>(
        "align", HAlign::Left,
        {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right}});
    look.valign = a.choice<VAlign>(
        "valign", VAlign::Top,
        {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}});
    look.wordWrap = a.flag("wrap", false);
    look.frame = a.flag("frame", false);
    look.lineWidth = a.integer("lineWidth", look.lineWidth, 0, Limits::kMaxLineWidth);
    look.colour = a.colour("colour", look.colour);
    look.fill = a.colour("fill", QColor());
    look.smooth = a.flag("smooth", true);
    look.keepAspect = a.flag("keepAspect", true);
    look.barcode =
        a.choice<BarcodeType>("type", BarcodeType::Code128,
                              {{"code128", BarcodeType::Code128}, {"cepnet", BarcodeType::Cepnet}});
    look.showText = a.flag("showText", false);
    look.omitEmpty = a.flag("omitEmpty", false);

    // Taken before readElementText, which moves the reader to the element's end tag.
    const QString file = a.text("file");
    const qint64 line = a.line();
    // Element content: the text of texts and bar codes, the base64 image of
    // pictures. Child elements are not part of the format.
    const QString content = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml.hasError())
        refuse(fileName, xml.lineNumber(), xml.errorString());

    if (kind == ObjectKind::Text || kind == ObjectKind::Barcode) {
        object.setTemplateText(linesOf(content));
    } else if (kind == ObjectKind::Picture) {
        const QByteArray encoded = content.trimmed().toLatin1();
        // Embedded content wins: when it is present, the `file` attribute is ignored. Content that
        // is not valid base64, or that is no BMP, PNG or JPEG, is refused. An oversized picture
        // throws from decodePicture with the object and file named.
        if (!encoded.isEmpty()) {
            const auto decoded =
                QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
            const QImage image =
                decoded
                    ? decodePicture(*decoded, QStringLiteral("\"%1\" de %2").arg(name, fileName))
                    : QImage();
            if (image.isNull())
                refuse(fileName, line,
                       QStringLiteral("imagem embutida inválida em \"%1\"").arg(name));
            object.setPicture(image);
        } else if (!file.isEmpty()) {
            // A path leading outside the program folder throws. A file that does not exist gives
            // an empty path, and the picture is then left empty without error. loadPicture's
            // answer is not checked either, so an unreadable file also leaves the picture empty.
            const QString path = resolveProgramFile(file, fileName, line);
            if (!path.isEmpty())
                object.loadPicture(path);
        }
    } else if (!content.trimmed().isEmpty()) {
        refuse(fileName, line, QStringLiteral("conteúdo inesperado em \"%1\"").arg(name));
    }
    return object;
}

}  // namespace

QString resolveProgramFile(const QString& relative, const QString& fileName, qint64 line) {
    const auto escape = [&] {
        refuse(fileName, line,
               QStringLiteral("a imagem \"%1\" está fora da pasta do programa").arg(relative));
    };
    QString path = relative.trimmed();
    // Backslashes are turned into slashes before the checks, so "img\\..\\x.png" becomes
    // "img/../x.png" and is refused for its ".." part.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    // An absolute path, a drive-letter path such as "C:x.png", and an empty name are all refused
    // outright.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || drive.match(path).hasMatch())
        escape();
    for (const QString& part : path.split(QLatin1Char('/'))) {
        if (part == QStringLiteral(".."))
            escape();
    }

    const QString root = platform::canonicalPath(platform::programFolder());
    // A missing file is not an error: the caller gets an empty path.
    if (!platform::pathExists(root + QLatin1Char('/') + path))
        return {};
    // A symbolic link inside the program folder may still point elsewhere.
    const QString real = platform::canonicalPath(root + QLatin1Char('/') + path);
    // The slash after root keeps sibling folders out: with root "/opt/app", the path
    // "/opt/app2/x.png" does not pass.
    if (root.isEmpty() || !real.startsWith(root + QLatin1Char('/')))
        escape();
    return real;
}

Template parseTemplate(const QByteArray& data, const QString& fileName) {
    QXmlStreamReader xml(data);
    Template result;
    result.fileName = fileName;
    // The three flags record what was seen: sawPage and sawBand refuse a repeated element, while
    // sawRoot and sawBand refuse a missing one after the loop. A missing page is allowed and keeps
    // the defaults.
    bool sawRoot = false;
    bool sawPage = false;
    bool sawBand = false;
    // Object names must be unique across the whole band, whatever their kind.
    QSet<QString> names;

    const auto notWellFormed = [&] { refuse(fileName, xml.lineNumber(), xml.errorString()); };

    // One root element; reading on past it would only run into the end.
    if (xml.readNextStartElement()) {
        if (xml.name() != QStringLiteral("report"))
            refuse(fileName, xml.lineNumber(),
                   QStringLiteral("elemento raiz <%1>, esperado <report>").arg(xml.name()));
        sawRoot = true;
        const Attributes root(xml, fileName);
        // Any integer is accepted at first so that a wrong version gets its own message rather
        // than a range error. An absent version counts as 1.
        if (root.integer("version", 1, INT_MIN, INT_MAX) != 1)
            refuse(fileName, root.line(), QStringLiteral("versão de modelo não suportada"));

        while (xml.readNextStartElement()) {
            const QString element = xml.name().toString();
            if (element == QStringLiteral("page")) {
                if (sawPage)
                    refuse(fileName, xml.lineNumber(), QStringLiteral("<page> repetido"));
                sawPage = true;
                result.page = readPage(Attributes(xml, fileName));
                // Any content inside `<page>` is skipped unread.
                xml.skipCurrentElement();
            } else if (element == QStringLiteral("band")) {
                if (sawBand)
                    refuse(fileName, xml.lineNumber(), QStringLiteral("<band> repetido"));
                sawBand = true;
                result.band = readBand(Attributes(xml, fileName));
                // Each object is read up to its end tag, so the next readNextStartElement finds
                // the next object or returns false at `</band>`.
                while (xml.readNextStartElement()) {
                    const auto kind = kindOf(xml.name().toString());
                    if (!kind)
                        refuse(fileName, xml.lineNumber(),
                               QStringLiteral("tipo de objeto desconhecido <%1>").arg(xml.name()));
                    // The start tag's line is kept because readObject leaves the reader at the
                    // object's end.
                    const qint64 line = xml.lineNumber();
                    ReportObject object = readObject(xml, *kind, fileName);
                    if (names.contains(object.name()))
                        refuse(fileName, line,
                               QStringLiteral("nome de objeto repetido \"%1\"").arg(object.name()));
                    names.insert(object.name());
                    result.objects.push_back(std::move(object));
                }
            } else {
                refuse(fileName, xml.lineNumber(),
                       QStringLiteral("elemento desconhecido <%1>").arg(element));
            }
        }
    }
    // readNextStartElement also returns false on malformed XML, so the loops end there and the
    // error is reported here with the reader's own message.
    if (xml.hasError())
        notWellFormed();
    if (!sawRoot)
        refuse(fileName, xml.lineNumber(), QStringLiteral("falta o elemento <report>"));
    if (!sawBand)
        refuse(fileName, xml.lineNumber(), QStringLiteral("falta o elemento <band>"));
    return result;
}

Template readTemplate(const QString& path) {
    QFile file;
    if (const platform::Result<> opened = platform::openRegularFile(file, path); !opened)
        throw ReportError(QStringLiteral("Modelo de relatório não pôde ser lido: %1 (%2)")
                              .arg(path, opened.error()));
    // The whole file is read into memory and parsed, and its path serves as the name shown in
    // every message.
    return parseTemplate(file.readAll(), path);
}

}  // namespace qlk::report
