#include "report/Report.h"

#include <algorithm>

#include "platform/Printers.h"
#include "report/Output.h"
#include "report/Units.h"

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

// A value counts when it holds a letter or a digit: blanks and separators
// alone (the ", " the job reader writes for a street without name and
// number) are the parts a line leaves out.
bool hasValue(const QString& value) {
    return std::any_of(value.begin(), value.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Replaces [column] with the column's value on the current record in one
// line. One pass: what a value brings in is never looked at again, so a data
// value holding brackets prints as it is. Brackets that name no column stay
// as written. A part in braces, "{, [rem_nro]}", prints without its braces
// when one of its fields has a value and is left out, separators and
// captions with it, when none has; braces that hold no field stay as
// written. `fields` and `values` tell whether the line has fields and
// whether any has a value.
QString expandLine(QStringView line, const DataSource& source, bool* fields, bool* values,
                   bool inPart = false) {
    QString out;
    out.reserve(line.size() + 32);
    *fields = false;
    *values = false;
    bool parts = !inPart;  // an unclosed brace and what follows it print as written
    qsizetype pos = 0;
    while (pos < line.size()) {
        const qsizetype field = line.indexOf(QLatin1Char('['), pos);
        const qsizetype part = parts ? line.indexOf(QLatin1Char('{'), pos) : -1;
        const qsizetype end = part < 0 ? -1 : line.indexOf(QLatin1Char('}'), part + 1);
        if (part >= 0 && end < 0)
            parts = false;
        if (end >= 0 && (field < 0 || part < field)) {
            out += line.mid(pos, part - pos);
            bool partFields = false;
            bool partValues = false;
            const QString inside = expandLine(line.mid(part + 1, end - part - 1), source,
                                              &partFields, &partValues, true);
            if (!partFields)
                out += line.mid(part, end - part + 1);
            else if (partValues)
                out += inside;
            *fields = *fields || partFields;
            *values = *values || partValues;
            pos = end + 1;
            continue;
        }
        if (field < 0)
            break;
        const qsizetype close = line.indexOf(QLatin1Char(']'), field + 1);
        if (close < 0)
            break;
        out += line.mid(pos, field - pos);
        bool known = false;
        const QString value = fieldValue(source, line.mid(field + 1, close - field - 1), &known);
        if (known) {
            out += value;
            *fields = true;
            *values = *values || hasValue(value);
        } else {
            out += line.mid(field, close - field + 1);
        }
        pos = close + 1;
    }
    out += line.mid(pos);
    return out;
}

// The text with its fields replaced. With `omitEmpty`, a line whose fields
// all came out without a value is left out ("Nº [NroEtq]" without a number).
QString expandFields(const QStringList& lines, const DataSource* source, bool omitEmpty) {
    const QString text = lines.join(QLatin1Char('\n'));
    if (source == nullptr || !text.contains(QLatin1Char('[')))
        return text;
    QStringList out;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        bool fields = false;
        bool values = false;
        QString expanded = expandLine(line, *source, &fields, &values);
        if (!(omitEmpty && fields && !values))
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
    const QSizeF design(template_.page.widthMm, template_.page.heightMm);
    format.designMm =
        template_.page.orientation == Orientation::Landscape ? design.transposed() : design;
    return format;
}

// Lays the records of the data source's range out, one page at a time. The
// objects and the cursor come back as the caller set them up when the layout
// ends, whether it ran to the end, was left early or failed.
class Report::Layout {
public:
    explicit Layout(Report& report)
        : report_(report),
          withData_(report.source_ != nullptr && report.source_->isOpen()),
          saved_(report.template_.objects),
          looks_(saved_.size()) {
        const std::pair<int, int> range =
            withData_ ? report.source_->rangeBounds() : std::pair{0, 1};
        begin_ = range.first;
        end_ = range.second;
        record_ = begin_;
        total_ = end_ - begin_;
        step_ = std::max(1, total_ / 100);
        showProgress(0);
        const PageRequest& request = report.request_;
        const QMargins margins =
            request.useMargins ? request.margins : report.template_.page.margins;
        origin_ = QPoint(margins.left() + request.leftPosition, margins.top());
        // What the layout draws is measured where the template puts it: the
        // margins of a print shift the label on purpose and never shrink it.
        const QMargins designed = report.template_.page.margins;
        shift_ = origin_ - QPoint(designed.left(), designed.top());
    }
    ~Layout() {
        restart();
        finishProgress();
    }
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;

    int pageCount() const {
        const int perPage = std::max(1, report_.template_.band.perPage());
        return end_ > begin_ ? (end_ - begin_ + perPage - 1) / perPage : 0;
    }

    // Page `index`: laid out now when it is the next one, after laying the
    // earlier ones out again when it is not (what the handler changes on the
    // objects depends on every record before).
    PreparedPage page(int index) {
        if (index < done_)
            restart();
        PreparedPage out;
        while (done_ <= index && next(out)) {
        }
        return out;
    }

    // What the first page draws, in millimetres from the paper's corner
    // before the print's margins move it; every page of a job is placed on
    // the paper by this one measure, so a print and its preview agree.
    QRectF contentMm() {
        if (!measured_)
            page(0);
        return QRectF(drawn_.x() / kUnitsPerMm, drawn_.y() / kUnitsPerMm,
                      drawn_.width() / kUnitsPerMm, drawn_.height() / kUnitsPerMm);
    }

    // The next page's records; false when there are none left.
    bool next(PreparedPage& page) {
        page.items.clear();
        if (record_ >= end_)
            return false;
        const BandSpec& band = report_.template_.band;
        const int perPage = std::max(1, band.perPage());
        const int last = std::min(end_, record_ + perPage);
        std::vector<ReportObject>& objects = report_.template_.objects;
        try {
            for (; record_ < last; ++record_) {
                if (withData_)
                    report_.source_->moveTo(record_);
                const int slot = (record_ - begin_) % perPage;
                const QPoint cell(origin_.x() + (slot % band.columns) * band.width,
                                  origin_.y() + (slot / band.columns) * band.height);
                for (size_t i = 0; i < objects.size(); ++i)
                    draw(objects[i], looks_[i], cell, page);
                if ((record_ - begin_ + 1) % step_ == 0 && record_ + 1 < end_)
                    showProgress(record_ - begin_ + 1);
            }
        } catch (...) {
            restart();
            finishProgress();
            throw;
        }
        ++done_;
        measured_ = true;
        if (record_ >= end_)
            finishProgress();
        return true;
    }

private:
    void draw(ReportObject& object, std::shared_ptr<const Appearance>& look, const QPoint& cell,
              PreparedPage& page) {
        const int left = object.left();
        const int top = object.top();
        QStringList memo = object.text();
        const QStringList before = memo;
        if (report_.handler_)
            report_.handler_(memo, object);

        if (object.visible()) {
            DrawItem item;
            item.kind = object.kind();
            item.name = object.name();
            item.rect = QRect(cell.x() + object.left(), cell.y() + object.top(), object.width(),
                              object.height());
            if (memo != before) {
                item.text = memo.join(QLatin1Char('\n'));
            } else if (object.textIsLiteral()) {
                item.text = object.text().join(QLatin1Char('\n'));
            } else {
                item.text = expandFields(object.text(), withData_ ? report_.source_ : nullptr,
                                         object.appearance().omitEmpty);
            }
            if (!look || *look != object.appearance())
                look = std::make_shared<const Appearance>(object.appearance());
            item.look = look;
            item.picture = object.picture();
            if (!measured_)
                drawn_ |= item.rect.translated(-shift_);
            page.items.push_back(std::move(item));
        }
        object.setLeft(left);
        object.setTop(top);
    }

    // The report's progress display: 0 first, then as the records go (about
    // a hundred times at most), last all of them, once, also after a failure.
    void showProgress(int done) {
        if (report_.progress_)
            report_.progress_(done, total_);
    }
    void finishProgress() {
        if (!finished_)
            showProgress(total_);
        finished_ = true;
    }

    // Back to the state the caller set up: the objects before the first
    // record, the cursor on the range's first record.
    void restart() {
        report_.template_.objects = saved_;
        looks_.assign(saved_.size(), nullptr);
        if (withData_)
            report_.source_->moveTo(begin_);
        record_ = begin_;
        done_ = 0;
    }

    Report& report_;
    bool withData_;
    // Changes made while drawing belong to this layout only.
    const std::vector<ReportObject> saved_;
    std::vector<std::shared_ptr<const Appearance>> looks_;
    int begin_ = 0;
    int end_ = 0;
    int record_ = 0;
    int done_ = 0;  // pages laid out
    int total_ = 0;
    int step_ = 1;
    bool finished_ = false;
    QPoint origin_;
    QPoint shift_;
    QRect drawn_;
    bool measured_ = false;
};

int Report::pagesToPrepare() const {
    if (!loaded_)
        return 0;
    const bool withData = source_ != nullptr && source_->isOpen();
    const std::pair<int, int> range = withData ? source_->rangeBounds() : std::pair{0, 1};
    const int records = range.second - range.first;
    const int perPage = std::max(1, template_.band.perPage());
    return records > 0 ? (records + perPage - 1) / perPage : 0;
}

bool Report::prepare() {
    prepared_ = PreparedReport{};
    prepared_.title = title_;
    if (!loaded_)
        return false;
    prepared_.format = pageFormat();
    Layout layout(*this);
    PreparedPage page;
    while (layout.next(page))
        prepared_.addPage(page);
    prepared_.format.contentMm = layout.contentMm();
    return !prepared_.isEmpty();
}

PreparedReport Report::streamedPages(Layout& layout) const {
    PreparedReport pages;
    pages.title = title_;
    pages.format = pageFormat();
    pages.format.contentMm = layout.contentMm();
    pages.setSource(layout.pageCount(), [&layout](int index) { return layout.page(index); });
    return pages;
}

QString Report::nothingToOutput() const {
    return QStringLiteral("O relatório %1 não tem páginas: nada foi produzido").arg(name_);
}

platform::Result<> Report::prepareAndPrint() {
    prepared_ = PreparedReport{};
    if (pagesToPrepare() == 0)
        return platform::Result<>::failure(nothingToOutput(), platform::FailureKind::Refused);
    Layout layout(*this);
    printOutput().print(streamedPages(layout), printer_);
    return platform::Result<>::success();
}

platform::Result<QString> Report::prepareAndExportPdf(const QStringList& fileNames) {
    prepared_ = PreparedReport{};
    if (pagesToPrepare() == 0)
        return platform::Result<QString>::failure(nothingToOutput(),
                                                  platform::FailureKind::Refused);
    Layout layout(*this);
    return printOutput().exportPdf(streamedPages(layout), fileNames, printer_);
}

void Report::showPreview() {
    prepare();
    previewWindow().exec(*this);
}

void Report::print() {
    printOutput().print(prepared_, printer_);
}

void Report::exportPdf(const QString& fileName) {
    (void)printOutput().exportPdf(prepared_, {fileName}, printer_);
}

}  // namespace qlk::report
