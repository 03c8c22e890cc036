/*
 * Passes Qt's PDF output through a parser that recognises the writer's own layout, one piece at a
 * time. writeData appends to `in_`, and step consumes the header, then each "N 0 obj" object, then
 * the xref section, as soon as each is complete. Picture streams go through rewriteImage, which
 * may shrink them to grey or 1-bit data and records their new lengths and any duplicates. Later
 * length objects and XObject dictionaries are rewritten from those records, so this only takes
 * effect for objects that arrive after their picture. putObject notes each object's new offset so
 * that putCrossReferences can write a fresh table; finish flushes the rest and reports failure,
 * and once failed_ is set no more bytes reach the target.
 */
#include "report/PdfCompactor.h"

#include <QCryptographicHash>
#include <QList>

#include <algorithm>
#include <cstdio>

namespace qlk::report {
namespace {

const QByteArray kStreamStart = QByteArrayLiteral(">>\nstream\n");
const QByteArray kStreamEnd = QByteArrayLiteral("\nendstream\nendobj\n");
const QByteArray kObjectEnd = QByteArrayLiteral("\nendobj\n");

// The number after `key` in a dictionary written one entry a line; -1 when
// the key is missing.
qint64 numberAfter(const QByteArray& dict, const QByteArray& key) {
    // The first occurrence of `key` is used and digits are read straight after it, so a key such
    // as "/Length " must include its trailing space.
    const qsizetype at = dict.indexOf(key);
    if (at < 0)
        return -1;
    qsizetype pos = at + key.size();
    qint64 value = 0;
    bool any = false;
    while (pos < dict.size() && dict[pos] >= '0' && dict[pos] <= '9') {
        value = value * 10 + (dict[pos] - '0');
        any = true;
        // Values past 2^40 are refused as -1 before they can overflow qint64.
        if (value > (qint64(1) << 40))
            return -1;
        ++pos;
    }
    return any ? value : -1;
}

// The zlib stream's content, when it inflates to exactly `expected` bytes.
QByteArray inflate(const QByteArray& deflated, qint64 expected) {
    // Non-positive sizes and sizes above 1 GiB are refused before anything is inflated.
    if (expected <= 0 || expected > (qint64(1) << 30))
        return {};
    // qUncompress expects a 4-byte big-endian length in front of the zlib stream, so one is built
    // from `expected`; for 300 bytes it is 00 00 01 2C.
    QByteArray prefixed(4, '\0');
    prefixed[0] = char((expected >> 24) & 0xff);
    prefixed[1] = char((expected >> 16) & 0xff);
    prefixed[2] = char((expected >> 8) & 0xff);
    prefixed[3] = char(expected & 0xff);
    prefixed += deflated;
    QByteArray raw = qUncompress(prefixed);
    // A size mismatch yields an empty array, which rewriteImage takes as a reason to leave the
    // picture's data as it is.
    return raw.size() == expected ? raw : QByteArray();
}

QByteArray deflate(const QByteArray& raw) {
    return qCompress(raw, 6).mid(4);  // zlib's own stream, without Qt's length prefix
}

enum class Pixels { Colour, Grey, BlackAndWhite };

// Any pixel with unequal channels makes the picture colour at once; otherwise it is grey, unless
// every value is 0 or 255. An empty array gives BlackAndWhite, but rewriteImage only calls this
// with inflated data.
Pixels classify(const QByteArray& rgb) {
    const auto* p = reinterpret_cast<const uchar*>(rgb.constData());
    const qsizetype n = rgb.size() / 3;
    bool twoLevels = true;
    for (qsizetype i = 0; i < n; ++i, p += 3) {
        if (p[0] != p[1] || p[1] != p[2])
            return Pixels::Colour;
        if (p[0] != 0 && p[0] != 255)
            twoLevels = false;
    }
    return twoLevels ? Pixels::BlackAndWhite : Pixels::Grey;
}

// One bit a pixel, rows padded to whole bytes, 1 for white (DeviceGray).
QByteArray packBits(const QByteArray& rgb, int width, int height) {
    // Each row is padded to whole bytes: a width of 10 gives 2 bytes a row, and pixel 9 sets bit
    // 0x40 of the second byte. Only the red byte is read, which is enough once classify has found
    // the three channels equal and only 0 or 255.
    const int bytesPerLine = (width + 7) / 8;
    QByteArray packed(qsizetype(bytesPerLine) * height, '\0');
    const auto* p = reinterpret_cast<const uchar*>(rgb.constData());
    auto* out = reinterpret_cast<uchar*>(packed.data());
    for (int y = 0; y < height; ++y) {
        uchar* line = out + qsizetype(y) * bytesPerLine;
        for (int x = 0; x < width; ++x, p += 3) {
            if (*p != 0)
                line[x >> 3] = uchar(line[x >> 3] | (0x80 >> (x & 7)));
        }
    }
    return packed;
}

// Keeps the red byte of each pixel, which equals the other two in a picture classified as grey.
QByteArray greyBytes(const QByteArray& rgb) {
    QByteArray grey(rgb.size() / 3, '\0');
    for (qsizetype i = 0; i < grey.size(); ++i)
        grey[i] = rgb[i * 3];
    return grey;
}

QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to) {
    return text.replace(from, to);
}

}  // namespace

PdfCompactor::PdfCompactor(QIODevice& target) : target_(target) {
    // Opened at once, so the PDF writer can write to it without opening it first.
    open(QIODevice::WriteOnly);
}

// Once a step has failed, the writer gets -1 and none of its later output is taken.
qint64 PdfCompactor::writeData(const char* data, qint64 size) {
    if (failed_)
        return -1;
    in_.append(data, size);
    // Each call consumes as many complete pieces as the buffer now holds.
    while (step(false)) {
    }
    return failed_ ? -1 : size;
}

bool PdfCompactor::finish() {
    // With atEnd set, an object that is still incomplete sets failed_ inside step instead of
    // waiting for more bytes.
    while (!in_.isEmpty() && step(true)) {
    }
    if (!in_.isEmpty())
        put(in_);  // what is not an object passes as it is
    in_.clear();
    return !failed_;
}

void PdfCompactor::put(const QByteArray& bytes) {
    if (failed_ || bytes.isEmpty())
        return;
    if (target_.write(bytes) != bytes.size()) {
        failed_ = true;
        return;
    }
    written_ += bytes.size();
}

void PdfCompactor::putObject(int number, const QByteArray& bytes) {
    // Qt numbers its objects one after the other; a number far beyond the
    // ones seen is no layout of its.
    if (number < 0 || number > qsizetype(offsets_.size()) + (1 << 20)) {
        failed_ = true;
        return;
    }
    // offsets_ grows to the highest number seen. Gaps stay -1 and become free entries in the
    // rebuilt table.
    if (std::size_t(number) >= offsets_.size())
        offsets_.resize(std::size_t(number) + 1, -1);
    // The offset is taken before the bytes are written, so it points at the object's "N 0 obj"
    // line.
    offsets_[std::size_t(number)] = written_;
    put(bytes);
}

bool PdfCompactor::step(bool atEnd) {
    if (failed_ || in_.isEmpty())
        return false;
    if (!inBody_) {
        // The header lines, up to the first object.
        const qsizetype first = in_.indexOf(" 0 obj\n");
        if (first < 0)
            return false;
        // The header ends at the start of the line that holds the first " 0 obj\n", so the object
        // number stays in `in_` for the object branch to read.
        qsizetype lineStart = in_.lastIndexOf('\n', first);
        lineStart = lineStart < 0 ? 0 : lineStart + 1;
        put(in_.left(lineStart));
        in_.remove(0, lineStart);
        inBody_ = true;
        return true;
    }
    if (in_.startsWith("xref\n")) {
        // The search starts again four bytes before where the last search ended, so an "%%EOF"
        // split across two writes is still found.
        const qsizetype eof = in_.indexOf("%%EOF", std::max<qsizetype>(0, searched_ - 4));
        if (eof < 0) {
            searched_ = in_.size();
            return false;
        }
        const qsizetype trailer = in_.indexOf("trailer\n");
        const qsizetype startxref = in_.indexOf("startxref\n");
        if (trailer < 0 || startxref < trailer) {
            failed_ = true;
            return false;
        }
        // Qt's trailer is kept as it is; only the table before it and the startxref offset after
        // it are replaced.
        putCrossReferences(in_.mid(trailer, startxref - trailer));
        qsizetype after = eof + 5;
        if (after < in_.size() && in_[after] == '\n')
            ++after;
        in_.remove(0, after);
        searched_ = 0;
        return true;
    }

    // "N 0 obj\n" ... "endobj\n", with or without a stream. What was
    // searched already is not searched again when more bytes arrive.
    const qsizetype blank = in_.indexOf(' ');
    // The object number is the text before the first space of "N 0 obj".
    if (blank < 0)
        return false;
    bool numeric = false;
    const int number = in_.left(blank).toInt(&numeric);
    if (!numeric || number < 0) {
        // Not the writer's layout: nothing more can be rewritten safely.
        failed_ = true;
        return false;
    }
    // Each search starts again pattern.size() - 1 bytes before `searched_`, which finds a pattern
    // begun in an earlier write without scanning the rest again.
    const auto search = [this](const QByteArray& pattern, qsizetype from) {
        return in_.indexOf(pattern, std::max(from, searched_ - pattern.size() + 1));
    };
    if (dataStart_ < 0) {
        const qsizetype objectEnd = search(kObjectEnd, 0);
        const qsizetype streamStart = search(kStreamStart, 0);
        // A stream start ahead of the first "endobj" means the dictionary is complete. Later calls
        // then only wait for the stream end, and dataStart_ remembers where the data begins.
        if (streamStart >= 0 && (objectEnd < 0 || streamStart < objectEnd)) {
            dataStart_ = streamStart + kStreamStart.size();
            searched_ = dataStart_;
        } else if (objectEnd >= 0) {
            const qsizetype end = objectEnd + kObjectEnd.size();
            const QByteArray object = in_.left(end);
            in_.remove(0, end);
            searched_ = 0;
            // The length object of a rewritten picture gets the new byte count. For example, a
            // stream shrunk to 120 bytes turns object 12 into "12 0 obj\n120\nendobj\n".
            if (const auto length = lengths_.constFind(number); length != lengths_.cend()) {
                putObject(number, QByteArray::number(number) + " 0 obj\n" +
                                      QByteArray::number(length.value()) + "\nendobj\n");
            } else if (!sharedAs_.empty() && object.contains("/XObject")) {
                putObject(number, rewriteReferences(object));
            } else {
                putObject(number, object);
            }
            return true;
        } else {
            if (atEnd)
                failed_ = true;
            searched_ = in_.size();
            return false;
        }
    }
    const qsizetype dataEnd = search(kStreamEnd, dataStart_);
    if (dataEnd < 0) {
        if (atEnd)
            failed_ = true;
        searched_ = in_.size();
        return false;
    }
    const qsizetype end = dataEnd + kStreamEnd.size();
    const QByteArray object = in_.left(end);
    const qsizetype dataStart = dataStart_;
    in_.remove(0, end);
    dataStart_ = -1;
    searched_ = 0;
    // Only the dictionary before the data is searched for "/Subtype /Image", so picture bytes that
    // happen to hold that text do not count.
    if (object.left(dataStart).contains("/Subtype /Image")) {
        putObject(number, rewriteImage(number, object, dataStart, dataEnd));
    } else {
        putObject(number, object);
    }
    return true;
}

QByteArray PdfCompactor::rewriteImage(int number, const QByteArray& object, qsizetype dataStart,
                                      qsizetype dataEnd) {
    QByteArray head = object.left(dataStart);
    QByteArray data = object.mid(dataStart, dataEnd - dataStart);
    const qint64 lengthObject = numberAfter(head, "/Length ");
    // The data is only converted when its length is a separate "/Length N 0 R" object, because
    // only that object can still be changed after the new size is known.
    const bool indirectLength =
        lengthObject >= 0 && head.contains("/Length " + QByteArray::number(lengthObject) + " 0 R");

    // Only plain 8-bit flate RGB without a soft mask or decode array is converted. Any other
    // picture keeps its bytes but can still be shared.
    const bool plainRgb = head.contains("/BitsPerComponent 8\n") &&
                          head.contains("/ColorSpace /DeviceRGB\n") &&
                          head.contains("/Filter /FlateDecode\n") && !head.contains("/SMask") &&
                          !head.contains("/Decode") && indirectLength;
    const qint64 width = numberAfter(head, "/Width ");
    const qint64 height = numberAfter(head, "/Height ");
    // Keeping each side below 65536 keeps width * height * 3 within qint64 before inflate applies
    // its own limit.
    if (plainRgb && width > 0 && height > 0 && width < 65536 && height < 65536) {
        const QByteArray rgb = inflate(data, width * height * 3);
        if (!rgb.isEmpty()) {
            switch (classify(rgb)) {
                case Pixels::BlackAndWhite:
                    data = deflate(packBits(rgb, int(width), int(height)));
                    head =
                        replaced(replaced(head, "/BitsPerComponent 8\n", "/BitsPerComponent 1\n"),
                                 "/ColorSpace /DeviceRGB\n", "/ColorSpace /DeviceGray\n");
                    break;
                case Pixels::Grey:
                    data = deflate(greyBytes(rgb));
                    head = replaced(head, "/ColorSpace /DeviceRGB\n", "/ColorSpace /DeviceGray\n");
                    break;
                case Pixels::Colour:
                    break;
            }
        }
    }

    // Equal pictures: the same dictionary (but for where its length is) and
    // the same bytes.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    // The "N 0 obj" line and the length reference are left out of the digest, so two equal
    // pictures with different object numbers get the same key.
    const qsizetype headStart = head.indexOf('\n') + 1;
    QByteArray dict = head.mid(headStart);
    if (indirectLength)
        dict.replace("/Length " + QByteArray::number(lengthObject) + " 0 R", "");
    digest.addData(dict);
    digest.addData(data);
    const QByteArray key = digest.result();
    if (const auto found = pictures_.constFind(key); found != pictures_.cend()) {
        // The duplicate becomes a null object, and later /Im references are sent to the first
        // copy. Its length object is not in lengths_, so it passes unchanged.
        sharedAs_[number] = found.value();
        return QByteArray::number(number) + " 0 obj\nnull\nendobj\n";
    }
    pictures_.insert(key, number);
    // Recorded so that the length object, when it arrives, is written with the new size.
    if (indirectLength)
        lengths_[int(lengthObject)] = data.size();
    return head + data + kStreamEnd;
}

QByteArray PdfCompactor::rewriteReferences(const QByteArray& object) const {
    QList<QByteArray> lines = object.split('\n');
    // Only lines of exactly four words are touched, and the resource name is kept: with sharedAs_
    // {9: 5}, "/Im9 9 0 R" becomes "/Im9 5 0 R".
    for (QByteArray& line : lines) {
        // "/Im7 7 0 R"
        if (!line.startsWith("/Im") || !line.endsWith(" 0 R"))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 4)
            continue;
        bool numeric = false;
        const int target = parts[1].toInt(&numeric);
        const auto shared = sharedAs_.find(target);
        if (numeric && shared != sharedAs_.end())
            line = parts[0] + ' ' + QByteArray::number(shared->second) + " 0 R";
    }
    return lines.join('\n');
}

void PdfCompactor::putCrossReferences(const QByteArray& tail) {
    // The table's own offset, which startxref points to.
    const qint64 start = written_;
    // The table covers numbers 0 to the highest one written: objects 1 to 3 give a size of 4.
    const int size = offsets_.empty() ? 1 : int(offsets_.size());
    QByteArray table = "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    table.reserve(table.size() + qsizetype(size) * 20);
    char entry[32];
    for (int i = 1; i < size; ++i) {
        const qint64 offset = offsets_[std::size_t(i)];
        if (offset < 0) {
            table += "0000000000 65535 f \n";
        } else {
            // Every entry is exactly 20 bytes, as the table format requires. Entry 0 above heads
            // the free list with generation 65535.
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                          static_cast<long long>(offset));
            table += entry;
        }
    }
    put(table);
    put(tail);
    put("startxref\n" + QByteArray::number(start) + "\n%%EOF\n");
}

}  // namespace qlk::report
