#pragma once
// Number texts with the classic rules the windows rely on, independent of the
// locale: "." is always the decimal sign.
//
//   Val("3a") == 3, Val("a3") == 0, Val(" 12.5") == 12.5, Val("[New]") == 0
//   CInt(2.5) == 2, CInt(3.5) == 4                 (half to even)
//   Format(30.049, "0.0") == "30.0", Format(0.05, "0.0") == "0.1"   (half away from zero)
//   Str(3) == " 3", Str(-3) == "-3", Str(0.5) == " .5"
//   CStr(0.5) == "0.5", CStr(12.345) == "12.345"
#include <QString>

namespace records {

// The leading number of a text. Blanks, tabs and line feeds are skipped anywhere
// in it ("1 2" is 12); a sign, digits, one decimal point and an exponent
// ("1E3", "1D3") are taken. A text that begins with no number is 0, as is a
// number beyond the range of a double.
double Val(const QString& text);

// Whole number, halves to the even neighbour. Values beyond the range of int
// are clamped to it; NaN is 0.
int CInt(double value);

// Rounds to the given number of decimals, halves to the even neighbour
// (Round(2.5) == 2, Round(0.125, 2) == 0.12).
double Round(double value, int decimals = 0);

// Number picture: "0" a digit always shown, "#" a digit shown when significant,
// one "." for the decimal point ("0.0", "00.00", "0", "0#", "000#", "0.").
// Text before the first and after the last placeholder is copied as it is.
// Rounds half away from zero on the decimal value (15 significant digits), so
// Format(1.15, "0.0") is "1.2". A negative result carries "-"; one that rounds
// to zero carries none. An empty picture gives CStr(value).
QString Format(double value, const QString& picture);

// Shortest decimal text of up to 15 significant digits: a leading blank for a
// positive number or zero, "-" for a negative one, no zero before the point of
// a value below 1 (" .5", "-.25", " 12", " 1E+15").
QString Str(double value);

// As Str, without the leading blank and with a zero before the point
// ("5", "0.5", "-0.25", "12.345"). Also the form numbers are written in files.
QString CStr(double value);

}  // namespace records
