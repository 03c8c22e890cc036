#include "report/Barcode.h"

#include <zint.h>

#include <memory>

namespace qlk::report {

BarcodeBars encodeBarcode(BarcodeType type, const QString& data) {
    BarcodeBars result;
    if (data.isEmpty())
        return result;
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                          &ZBarcode_Delete);
    if (!symbol)
        return result;
    symbol->symbology = type == BarcodeType::Cepnet ? BARCODE_CEPNET : BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;  // the engine writes the text itself, in the template's font
    symbol->scale = 0.5f;  // zint's vectors are two units a module at scale 1
    // A CEP comes written with its hyphen ("01310-200") as often as without;
    // the bars carry its digits. Anything else that is not a digit is refused.
    const QByteArray bytes = type == BarcodeType::Cepnet
                                 ? QString(data).remove(QLatin1Char('-')).toUtf8()
                                 : data.toUtf8();
    const int status = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<int>(bytes.size()), 0);
    // 1 to 4 are warnings that still come with a symbol.
    if (status >= ZINT_ERROR || symbol->vector == nullptr)
        return result;
    result.size = QSizeF(symbol->vector->width, symbol->vector->height);
    for (const zint_vector_rect* r = symbol->vector->rectangles; r != nullptr; r = r->next) {
        result.bars.emplace_back(r->x, r->y, r->width, r->height);
    }
    return result;
}

}  // namespace qlk::report
