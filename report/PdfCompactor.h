#pragma once

#include <QByteArray>
#include <QHash>
#include <QIODevice>

#include <map>
#include <vector>

namespace qlk::report {

// Sits between Qt's PDF writer and the file and rewrites its pictures as they
// pass. Qt stores every picture as 8-bit RGB (lossless when the painter is told
// so): a picture whose pixels are all black or white becomes a 1-bit grey
// image, one whose pixels are all grey an 8-bit grey image, and a picture whose
// pixels equal one already written is written once and shared. Everything else
// passes unchanged; the cross-reference table is rebuilt for the new offsets.
// Holds one object at a time and a digest per distinct picture.
class PdfCompactor final : public QIODevice {
public:
    explicit PdfCompactor(QIODevice& target);

    // Writes what is still held. False when the target refused bytes.
    bool finish();

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    // Consumes every complete piece at the front of `in_`; false when the
    // rest is not complete yet.
    bool step(bool atEnd);
    void put(const QByteArray& bytes);
    void putObject(int number, const QByteArray& bytes);
    QByteArray rewriteImage(int number, const QByteArray& object, qsizetype streamStart,
                            qsizetype streamEnd);
    QByteArray rewriteReferences(const QByteArray& object) const;
    void putCrossReferences(const QByteArray& tail);

    QIODevice& target_;
    QByteArray in_;
    qint64 written_ = 0;
    bool failed_ = false;
    bool inBody_ = false;
    qsizetype searched_ = 0;    // bytes of `in_` searched in vain for the object's end
    qsizetype dataStart_ = -1;  // the current object's stream data, once its dictionary is in
    // Object number -> offset in the output, -1 for a number not written. One
    // entry a number, none a node: a job of ten thousand pages writes some
    // hundred thousand objects.
    std::vector<qint64> offsets_;
    QHash<int, qint64> lengths_;       // length object -> the rewritten stream's length
    std::map<int, int> sharedAs_;      // picture object -> the earlier equal one
    QHash<QByteArray, int> pictures_;  // digest of a written picture -> its object
};

}  // namespace qlk::report
