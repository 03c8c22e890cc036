/*
 * Turns a byte text into a 2D symbol in three steps: encodeSymbol runs the zint encoder and copies
 * its modules into a SymbolMatrix, drawSymbol scales that matrix into a one-bit square picture,
 * and bmpBytes serializes the picture as a BMP file in memory. Each step throws EngineError on
 * failure. The zint symbol lives only inside encodeSymbol, held by a unique_ptr that calls
 * ZBarcode_Delete, so it is freed on every path, throws included.
 */
#include "engine/SymbolsImage.h"

#include <zint.h>

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/Errors.h"

namespace qlk::engine {
namespace {

using ZintSymbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

ZintSymbol newSymbol(SymbolKind kind) {
    // A null result from ZBarcode_Create is reported as insufficient memory before any field of
    // the symbol is touched.
    ZintSymbol symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        throw EngineError(QStringLiteral("Memória Insuficiente Para O Código De Barras"));
    }
    // The bytes go in unchanged: no conversion to Latin-1 and no ECI.
    symbol->input_mode = DATA_MODE;
    symbol->eci = 0;
    if (kind == SymbolKind::DataMatrix) {
        symbol->symbology = BARCODE_DATAMATRIX;
        symbol->option_3 = 0;  // square and rectangular sizes, the smallest wins
    } else {
        symbol->symbology = BARCODE_QRCODE;
        symbol->option_1 = -1;  // error-correction level chosen by the encoder
        symbol->option_2 = 0;   // smallest version
    }
    return symbol;
}

bool moduleIsSet(const zint_symbol& symbol, int row, int column) {
    // zint stores each row's modules least significant bit first. Column 10, for example, is byte
    // 10 >> 3 = 1, bit 10 & 7 = 2.
    return ((symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

// Sets the pixels [from, from + count) of a one-bit scan line (most
// significant bit first, as QImage::Format_Mono and BMP store them).
void setBits(uchar* line, int from, int count) {
    // The bit order is the opposite of moduleIsSet's. Pixel 10 sets byte 1 with mask 0x80 >> 2 =
    // 0x20.
    for (int x = from; x < from + count; ++x) {
        line[x >> 3] = uchar(line[x >> 3] | (0x80 >> (x & 7)));
    }
}

}  // namespace

SymbolMatrix encodeSymbol(SymbolKind kind, const QByteArray& data) {
    ZintSymbol symbol = newSymbol(kind);
    const int result = ZBarcode_Encode(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    // Only results at ZINT_ERROR or above throw; lower codes are warnings and still yield a
    // symbol.
    if (result >= ZINT_ERROR) {
        throw EngineError(QString::fromLatin1(symbol->errtxt));
    }
    const int rows = symbol->rows;
    const int columns = symbol->width;
    // The modules are copied into a flat row-major vector so the matrix stays valid after the zint
    // symbol is deleted on return.
    std::vector<unsigned char> dark(std::size_t(rows) * std::size_t(columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            dark[std::size_t(r) * std::size_t(columns) + std::size_t(c)] =
                moduleIsSet(*symbol, r, c) ? 1 : 0;
        }
    }
    return SymbolMatrix(rows, columns, std::move(dark));
}

QImage drawSymbol(const SymbolMatrix& matrix, int side) {
    QImage picture(side, side, QImage::Format_Mono);
    // Colour index 0 is white and 1 is black, so fill(0) clears the picture to white and a set bit
    // draws black.
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    picture.fill(0);
    const int room = side - 2 * kSymbolMargin;
    const int longest = std::max(matrix.rows(), matrix.columns());
    // A matrix with no rows or no columns gives the all-white picture and avoids dividing by zero
    // below.
    if (longest == 0) {
        return picture;
    }
    // For the 44 x 44 postal symbol, room is 228 - 8 = 220, so scale is 220 / 44 = 5 and left is
    // (228 - 220) / 2 = 4. A symbol wider than room still gets scale 1.
    const int scale = std::max(1, room / longest);
    const int left = std::max(kSymbolMargin, (side - matrix.columns() * scale) / 2);
    const int top = std::max(kSymbolMargin, (side - matrix.rows() * scale) / 2);
    for (int r = 0; r < matrix.rows(); ++r) {
        const int y = top + r * scale;
        // A module row that would cross the bottom edge ends the drawing, so a too-large matrix is
        // clipped, not overrun.
        if (y + scale > side) {
            break;
        }
        uchar* first = picture.scanLine(y);
        for (int c = 0; c < matrix.columns(); ++c) {
            const int x = left + c * scale;
            if (x + scale > side) {
                break;
            }
            if (matrix.isDark(r, c)) {
                setBits(first, x, scale);
            }
        }
        // Every pixel row of a module row is the same line.
        for (int dy = 1; dy < scale; ++dy) {
            // bytesPerLine includes the scan line's padding, so the whole line is copied.
            std::memcpy(picture.scanLine(y + dy), first, std::size_t(picture.bytesPerLine()));
        }
    }
    return picture;
}

QByteArray bmpBytes(const QImage& picture) {
    QByteArray bytes;
    // QBuffer writes straight into `bytes`, which is returned once the writer has finished.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "BMP");
    if (!writer.write(picture)) {
        throw EngineError(writer.errorString());
    }
    return bytes;
}

}  // namespace qlk::engine
