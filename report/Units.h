#pragma once

namespace qlk::report {

// The engine's page unit is a tenth of a millimetre: object positions and sizes,
// band sizes, margins and custom paper sizes are all integers in this unit, so a
// template written by hand reads as millimetres with one decimal.
inline constexpr double kUnitsPerMm = 10.0;
inline constexpr double kUnitsPerInch = 254.0;

inline double unitsToDevice(double units, double dotsPerInch) {
    return units * dotsPerInch / kUnitsPerInch;
}

}  // namespace qlk::report
