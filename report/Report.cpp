#include "report/Report.h"

#include <algorithm>

#include "platform/Printers.h"
#include "report/Output.h"

#include <QPageSize>

#include <algorithm>

namespace qlk::report {
namespace {

// A column's value as a field prints it: "[column|cep]" gives an eight-digit
// value as a postal code, "01310200" as "01310-200"; any other value as it is.
QString fieldValue(const DataSource& source, QStringView field, bool* known) {
    const qsizetype bar = field.indexOf(QLatin1Char('|'));
    const QStringView column = bar < 0 ? field : field.left(bar);
    const QStringView format = bar < 0 ? QStringView() : field.mid(bar + 1);
    *known =
        (format.isEmpty() || format == QLatin1String("cep")) && source.hasField(column.toString());
    if (!*known)
        return {};
    QString value = source.value(column.toString());
    if (format == QLatin1String("cep") && value.size() == 8 &&
        std::all_of(value.begin(), value.end(),
                    [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        value.insert(5, QLatin1Char('-'));
    return value;
}

// Replaces [column] with the column's value on the current record in one
// line. One pass: what a value brings in is never looked at again, so a data
// value holding brackets prints as it is. Brackets that name no column stay
// as written. `blank` tells whether the line has fields and all came out blank.
QString expandLine(QStringView line, const DataSource& source, bool* blank) {
    QString out;
    out.reserve(line.size() + 32);
    bool fields = false;
    bool values = false;
    qsizetype pos = 0;
    while (pos < line.size()) {
        const qsizetype open = line.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        const qsizetype close = line.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            break;
        out += line.mid(pos, open - pos);
        bool known = false;
        const QString value = fieldValue(source, line.mid(open + 1, close - open - 1), &known);
        if (known) {
            out += value;
            fields = true;
            values = values || !value.trimmed().isEmpty();
        } else {
            out += line.mid(open, close - open + 1);
        }
        pos = close + 1;
    }
    out += line.mid(pos);
    *blank = fields && !values;
    return out;
}

// The text with its fields replaced. With `omitEmpty`, a line whose fields
// all came out blank is left out ("Nº [NroEtq]" without a number).
QString expandFields(const QStringList& lines, const DataSource* source, bool omitEmpty) {
    const QString text = lines.join(QLatin1Char('\n'));
    if (source == nullptr || !text.contains(QLatin1Char('[')))
        return text;
    QStringList out;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        bool blank = false;
        QString expanded = expandLine(line, *source, &blank);
        if (!(omitEmpty && blank))
            out.append(std::move(expanded));
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace

Report::Report(QString name) : name_(std::move(name)), title_(name_) {}

void Report::loadFromFile(const QString& path) {
    load(readTemplate(path));
}

void Report::load(Template content) {
    template_ = std::move(content);
    loaded_ = true;
    request_ = PageRequest{};
    prepared_ = PreparedReport{};
}

ReportObject* Report::findObject(const QString& name) {
    for (ReportObject& object : template_.objects) {
        if (object.name() == name)
            return &object;
    }
    return nullptr;
}

bool Report::setPrinterIndex(int index) {
    const QStringList printers = platform::installedPrinters();
    if (index < 0 || index >= printers.size()) {
        printer_.clear();
        return false;
    }
    printer_ = printers[index];
    return true;
}

PageFormat Report::pageFormat() const {
    PageFormat format;
    format.orientation = request_.orientation.value_or(template_.page.orientation);
    const std::optional<QPageSize> paper =
        printer_.isEmpty() ? std::nullopt : platform::defaultPageSize(printer_);
    // The custom paper stays a request: a printer's paper wins, and without a
    // printer the template's own page does. The requests the print kinds make
    // (28 x 42 tenths of a millimetre for a 10 x 15 label) are no paper to
    // lay a label on, should the page printer be missing.
    format.paperMm = paper ? paper->size(QPageSize::Millimeter)
                           : QSizeF(template_.page.widthMm, template_.page.heightMm);
    return format;
}

bool Report::prepare() {
    prepared_ = PreparedReport{};
    prepared_.title = title_;
    if (!loaded_)
        return false;
    prepared_.format = pageFormat();

    const bool withData = source_ != nullptr && source_->isOpen();
    // Plain variables, not a structured binding: the lambdas below capture
    // them, which clang 14 does not allow for bindings.
    const std::pair<int, int> range = withData ? source_->rangeBounds() : std::pair{0, 1};
    const int begin = range.first;
    const int end = range.second;
    const BandSpec& band = template_.band;
    const QMargins margins = request_.useMargins ? request_.margins : template_.page.margins;
    const QPoint origin(margins.left() + request_.leftPosition, margins.top());

    std::vector<ReportObject>& objects = template_.objects;
    // Changes made while drawing belong to this preparation only; the state the
    // caller set up before it comes back afterwards.
    const std::vector<ReportObject> saved = objects;
    std::vector<std::shared_ptr<const Appearance>> looks(objects.size());
    const auto restore = [&] {
        objects = saved;
        if (withData)
            source_->moveTo(begin);
    };
    const int total = end - begin;
    const int step = std::max(1, total / 100);
    const auto progress = [&](int done) {
        if (progress_)
            progress_(done, total);
    };
    progress(0);

    try {
        PreparedPage page;
        for (int record = begin; record < end; ++record) {
            if (withData)
                source_->moveTo(record);
            const int slot = (record - begin) % band.perPage();
            if (slot == 0 && record > begin) {
                prepared_.addPage(page);
                page.items.clear();
            }
            const QPoint cell(origin.x() + (slot % band.columns) * band.width,
                              origin.y() + (slot / band.columns) * band.height);

            for (size_t i = 0; i < objects.size(); ++i) {
                ReportObject& object = objects[i];
                const int left = object.left();
                const int top = object.top();
                QStringList memo = object.text();
                const QStringList before = memo;
                if (handler_)
                    handler_(memo, object);

                if (object.visible()) {
                    DrawItem item;
                    item.kind = object.kind();
                    item.name = object.name();
                    item.rect = QRect(cell.x() + object.left(), cell.y() + object.top(),
                                      object.width(), object.height());
                    if (memo != before) {
                        item.text = memo.join(QLatin1Char('\n'));
                    } else if (object.textIsLiteral()) {
                        item.text = object.text().join(QLatin1Char('\n'));
                    } else {
                        item.text = expandFields(object.text(), withData ? source_ : nullptr,
                                                 object.appearance().omitEmpty);
                    }
                    if (!looks[i] || *looks[i] != object.appearance())
                        looks[i] = std::make_shared<const Appearance>(object.appearance());
                    item.look = looks[i];
                    item.picture = object.picture();
                    page.items.push_back(std::move(item));
                }
                object.setLeft(left);
                object.setTop(top);
            }
            if ((record - begin + 1) % step == 0 && record + 1 < end)
                progress(record - begin + 1);
        }
        if (begin < end)
            prepared_.addPage(page);
    } catch (...) {
        restore();
        progress(total);
        throw;
    }
    restore();
    progress(total);
    return !prepared_.isEmpty();
}

void Report::showPreview() {
    prepare();
    previewWindow().exec(*this);
}

void Report::print() {
    printOutput().print(prepared_, printer_);
}

void Report::exportPdf(const QString& fileName) {
    printOutput().exportPdf(prepared_, fileName, printer_);
}

}  // namespace qlk::report
