#pragma once

#include <QByteArray>
#include <QList>

namespace qlk::engine {

// One row of the label data set, its values in column order.
using DataSetRow = QList<QByteArray>;

// The text of a postal label's Data Matrix: the destination and origin CEPs,
// the check digit, the tracking code, the additional services, the contract's
// postal card, the service, the volume, the recipient's number, complement and
// telephone, the declared value, the (unused) coordinates and the observation.
// Widths count bytes.
QByteArray textoDataMatrix(const DataSetRow& linha);

// The text of the ATM labels' QR Code: the same first fields as the Data
// Matrix (the declared value always with the generic code), then the empty
// coordinates and the separator, without the observation.
QByteArray textoQrCode(const DataSetRow& linha);

// The text of a digital return receipt's Data Matrix: the first 11 bytes of
// the tracking code, "AA" and the receipt's letter code.
QByteArray textoDataMatrixAR(const DataSetRow& linha);

}  // namespace qlk::engine
