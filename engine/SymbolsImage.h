#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace qlk::engine {

// The two two-dimensional symbologies of the postal labels.
enum class SymbolKind {
    DataMatrix,  // ECC 200, the smallest size that holds the data, rectangles allowed
    QrCode,      // the smallest version, automatic error-correction level
};

// The modules of an encoded symbol, row after row.
class SymbolMatrix {
public:
    SymbolMatrix(int rows, int columns, std::vector<unsigned char> dark)
        : rows_(rows), columns_(columns), dark_(std::move(dark)) {}
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool isDark(int row, int column) const {
        return dark_[std::size_t(row) * std::size_t(columns_) + std::size_t(column)] != 0;
    }

private:
    int rows_;
    int columns_;
    std::vector<unsigned char> dark_;
};

// Encodes the bytes exactly as they are, without any character-set
// conversion. Throws EngineError with the encoder's own message when the data
// cannot be encoded (too long for the largest symbol, for instance); the
// encoder's warnings still give a symbol.
SymbolMatrix encodeSymbol(SymbolKind kind, const QByteArray& data);

// The side of the symbol pictures, in pixels. A postal label's Data Matrix
// (about 160 bytes) is 44 x 44 modules and gets 5 pixels per module, enough to
// scan once printed at 203 dpi; the largest symbols still get one pixel.
constexpr int kSymbolPictureSide = 228;
// The white margin that is always kept around the symbol.
constexpr int kSymbolMargin = 4;

// Draws the symbol black on white into a square picture of `side` pixels,
// with the largest whole number of pixels per module (at least 1) that keeps
// the margin free, centred.
QImage drawSymbol(const SymbolMatrix& matrix, int side = kSymbolPictureSide);

// The picture as the bytes of a BMP file.
QByteArray bmpBytes(const QImage& picture);

}  // namespace qlk::engine
