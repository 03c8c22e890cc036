/*
 * Keeps a prepared report in compact form. addPage packs each item into a fixed binary header
 * followed by its UTF-8 text, and stores appearances, pictures and names once each in shared
 * tables that the header refers to by index. page turns a packed page back into DrawItems, or asks
 * source_ instead when one is set; findText unpacks pages in turn to search them.
 * PageFormat::placement decides how a design's drawn content goes on the paper: unchanged, turned
 * a quarter, or scaled down.
 */
#include "report/PreparedReport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qlk::report {
namespace {

// One packed item: the fixed part, then `textBytes` bytes of UTF-8.
struct PackedItem {
    // The struct is copied whole with memcpy in both directions, so packing and unpacking always
    // share this one layout.
    qint32 x, y, width, height;
    qint32 look;
    qint32 picture;  // -1: none
    quint16 name;
    quint8 kind;
    quint8 reserved;
    quint32 textBytes;
};

}  // namespace

QTransform PageFormat::placement(double dotsPerInch) const {
    const QSizeF page = sizeMm();
    const QRectF& drawn = contentMm;
    // With no content or no paper size, the identity transform is used.
    if (drawn.isEmpty() || page.isEmpty())
        return {};
    // Qt keeps paper sizes in whole points (100 mm reads 99.84 mm), and a
    // frame drawn to the design's very edge must not count as falling off.
    constexpr double kSlackMm = 1.0;
    const auto fits = [&page](double width, double height) {
        return width <= page.width() + kSlackMm && height <= page.height() + kSlackMm;
    };
    if (fits(drawn.right(), drawn.bottom()))
        return {};

    const double perMm = dotsPerInch / 25.4;
    const QSizeF design = designMm.isEmpty() ? page : designMm;
    QTransform turn;
    // Turned a quarter, a design point (x, y) lands at (across - y, x). For a 100×150 mm page and
    // content reaching 140×90 mm, upright fails (140 > 101) but sideways fits (90 ≤ 101, 140 ≤
    // 151).
    if (fits(drawn.bottom(), drawn.right())) {
        // The design's bottom edge on the page's left edge (or the page's
        // right edge on the design's top edge, when the page is narrower).
        const double across = std::min(page.width(), std::max(design.height(), drawn.bottom()));
        turn.translate(std::round(across * perMm), 0);
        turn.rotate(90);
        return turn;
    }
    const QSizeF whole(std::max(design.width(), drawn.right()),
                       std::max(design.height(), drawn.bottom()));
    // For a 100×150 mm page and a 200×120 mm design, upright scales by 0.5 and sideways by
    // min(0.833, 0.75) = 0.75, so the design is turned and scaled by 0.75.
    const double upright = std::min(page.width() / whole.width(), page.height() / whole.height());
    const double sideways = std::min(page.width() / whole.height(), page.height() / whole.width());
    if (sideways > upright) {
        turn.translate(std::round(sideways * whole.height() * perMm), 0);
        turn.rotate(90);
        turn.scale(sideways, sideways);
        return turn;
    }
    turn.scale(upright, upright);
    return turn;
}

int PreparedReport::lookIndex(const std::shared_ptr<const Appearance>& look) {
    // Appearances arrive shared already: one entry per shared object.
    const auto [it, added] = lookIndexes_.try_emplace(look.get(), static_cast<int>(looks_.size()));
    // Keyed by pointer, so equal appearances held in distinct objects take two entries.
    if (added)
        looks_.push_back(look);
    return it->second;
}

int PreparedReport::pictureIndex(const QImage& picture) {
    if (picture.isNull())
        return -1;
    // Keyed by cacheKey, so copies of one QImage share an entry, while separately made images with
    // equal pixels are stored twice.
    const auto [it, added] =
        pictureIndexes_.try_emplace(picture.cacheKey(), static_cast<int>(pictures_.size()));
    if (added)
        pictures_.push_back(picture);
    return it->second;
}

int PreparedReport::nameIndex(const QString& name) {
    // A linear search, so each distinct name is stored only once.
    const qsizetype found = names_.indexOf(name);
    if (found >= 0)
        return static_cast<int>(found);
    names_.append(name);
    return static_cast<int>(names_.size()) - 1;
}

void PreparedReport::addPage(const PreparedPage& page) {
    QByteArray packed;
    for (const DrawItem& item : page.items) {
        const QByteArray text = item.text.toUtf8();
        PackedItem head{};
        head.x = item.rect.x();
        head.y = item.rect.y();
        head.width = item.rect.width();
        head.height = item.rect.height();
        // An item without an appearance is packed as -1 and comes back with no look.
        head.look = item.look ? lookIndex(item.look) : -1;
        head.picture = pictureIndex(item.picture);
        head.name = static_cast<quint16>(nameIndex(item.name));
        head.kind = static_cast<quint8>(item.kind);
        head.textBytes = static_cast<quint32>(text.size());
        packed.append(reinterpret_cast<const char*>(&head), sizeof head);
        packed.append(text);
    }
    // Drops the spare capacity, since a page is never appended to once it is stored.
    packed.squeeze();
    pages_.push_back(std::move(packed));
}

PreparedPage PreparedReport::page(int index) const {
    PreparedPage page;
    if (index < 0 || index >= pageCount())
        return page;
    // When source_ is set, pages come from it, after the same bounds check.
    if (source_)
        return source_(index);
    const QByteArray& packed = pages_[static_cast<size_t>(index)];
    qsizetype pos = 0;
    // Unpacking stops once fewer bytes than one header remain.
    while (pos + static_cast<qsizetype>(sizeof(PackedItem)) <= packed.size()) {
        PackedItem head;
        std::memcpy(&head, packed.constData() + pos, sizeof head);
        pos += sizeof head;
        DrawItem item;
        item.kind = static_cast<ObjectKind>(head.kind);
        item.name = names_.value(head.name);
        item.rect = QRect(head.x, head.y, head.width, head.height);
        item.text = QString::fromUtf8(packed.constData() + pos, head.textBytes);
        pos += head.textBytes;
        if (head.look >= 0)
            item.look = looks_[static_cast<size_t>(head.look)];
        if (head.picture >= 0)
            item.picture = pictures_[static_cast<size_t>(head.picture)];
        page.items.push_back(std::move(item));
    }
    return page;
}

int PreparedReport::findText(const QString& needle, int from) const {
    // A negative `from` counts as 0. Only Text items are matched, ignoring case; the first
    // matching page's index is returned, or -1 if none matches.
    for (int p = std::max(0, from); p < pageCount(); ++p) {
        for (const DrawItem& item : page(p).items) {
            if (item.kind == ObjectKind::Text && item.text.contains(needle, Qt::CaseInsensitive))
                return p;
        }
    }
    return -1;
}

}  // namespace qlk::report
