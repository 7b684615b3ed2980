#include "records/Numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace records {
namespace {

// A double as its decimal digits: value = 0.digits x 10^point, 15 significant
// digits at most, no leading or trailing zeros; zero has no digits. Rounding on
// this form rounds the number people see, not its binary neighbour (1.15 is
// 1.149999... in binary).
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;
};

void stripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) {
    d.point = 0;
    d.negative = false;
  }
}

Decimal toDecimal(double v) {
  Decimal d;
  if (v == 0 || !std::isfinite(v)) return d;
  d.negative = v < 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
  const char* e = std::strchr(buf, 'e');
  for (const char* c = buf; c != e; ++c)
    if (*c >= '0' && *c <= '9') d.digits.push_back(*c);
  d.point = std::atoi(e + 1) + 1;
  stripTrailingZeros(d);
  return d;
}

// Keeps `decimals` digits after the point.
Decimal roundDecimal(Decimal d, int decimals, bool halfEven) {
  const int keep = d.point + decimals;
  if (keep >= static_cast<int>(d.digits.size())) return d;
  if (keep < 0) return Decimal{};
  const char r = d.digits[keep];
  const bool restNonZero = keep + 1 < static_cast<int>(d.digits.size());
  bool up;
  if (r != '5')
    up = r > '5';
  else if (!halfEven || restNonZero)
    up = true;
  else
    up = keep > 0 && (d.digits[keep - 1] - '0') % 2 == 1;
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    } else {
      ++d.digits[i];
    }
  }
  stripTrailingZeros(d);
  return d;
}

// Digit at a position counted from the decimal point (0 = first digit after
// it, -1 = units...), zero outside the significant digits.
char digitAt(const Decimal& d, int indexFromPoint) {
  const int j = d.point + indexFromPoint;
  if (j < 0 || j >= static_cast<int>(d.digits.size())) return '0';
  return d.digits[j];
}

QString plain(const Decimal& d, bool zeroBeforePoint) {
  if (d.digits.empty()) return QStringLiteral("0");
  const int n = static_cast<int>(d.digits.size());
  const int exponent = d.point - 1;
  std::string s;
  if (exponent >= 15 || exponent < -4) {
    s.push_back(d.digits[0]);
    // Appended in place: "." + std::string draws a false -Wrestrict from GCC 12.
    if (n > 1) s.append(1, '.').append(d.digits, 1);
    char buf[16];
    std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    s += buf;
  } else if (d.point <= 0) {
    s = (zeroBeforePoint ? "0." : ".") + std::string(-d.point, '0') + d.digits;
  } else if (d.point >= n) {
    s = d.digits + std::string(d.point - n, '0');
  } else {
    s = d.digits.substr(0, d.point) + "." + d.digits.substr(d.point);
  }
  return QString::fromLatin1(s.c_str());
}

double toDouble(const Decimal& d) {
  if (d.digits.empty()) return 0;
  const std::string s = "0." + d.digits + "e" + std::to_string(d.point);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return d.negative ? -v : v;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double Val(const QString& text) {
  // Blanks, tabs and line feeds do not end the number; they are dropped first.
  std::string s;
  s.reserve(text.size());
  for (QChar c : text) {
    if (c == u' ' || c == u'\t' || c == u'\n') continue;
    s.push_back(c.unicode() < 128 ? static_cast<char>(c.unicode()) : '\x7f');
  }
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string intDigits, fracDigits;
  while (i < s.size() && isDigit(s[i])) intDigits.push_back(s[i++]);
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) fracDigits.push_back(s[i++]);
  }
  if (intDigits.empty() && fracDigits.empty()) return 0;
  std::string exponent;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    size_t j = i + 1;
    std::string e;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) e.push_back(s[j++]);
    const size_t firstDigit = j;
    while (j < s.size() && isDigit(s[j])) e.push_back(s[j++]);
    if (j > firstDigit) exponent = "e" + e;
  }
  const std::string number =
      (intDigits.empty() ? "0" : intDigits) + "." + (fracDigits.empty() ? "0" : fracDigits) + exponent;
  double v = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  (void)ptr;
  if (ec != std::errc() || !std::isfinite(v)) return 0;
  return negative ? -v : v;
}

double Round(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  return toDouble(roundDecimal(toDecimal(value), decimals < 0 ? 0 : decimals, true));
}

int CInt(double value) {
  if (std::isnan(value)) return 0;
  const double r = Round(value);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

QString Format(double value, const QString& picture) {
  if (picture.isEmpty()) return CStr(value);
  qsizetype first = -1, last = -1;
  for (qsizetype i = 0; i < picture.size(); ++i) {
    if (picture[i] == u'0' || picture[i] == u'#') {
      if (first < 0) first = i;
      last = i;
    }
  }
  if (first < 0) return picture;
  const QString prefix = picture.left(first);
  const QString suffix = picture.mid(last + 1);
  QString core = picture.mid(first, last - first + 1);
  // A point right after the last placeholder ("0.") is still the decimal point.
  bool trailingPoint = false;
  QString tail = suffix;
  if (tail.startsWith(u'.') && !core.contains(u'.')) {
    trailingPoint = true;
    tail = tail.mid(1);
  }
  const qsizetype pointAt = core.indexOf(u'.');
  const QString intPic = pointAt < 0 ? core : core.left(pointAt);
  const QString fracPic = pointAt < 0 ? QString() : core.mid(pointAt + 1);
  // Every placeholder from the first "0" on is shown: "0#" gives "01", "000#" "0001".
  int minInt = 0;
  for (QChar c : intPic) {
    if (c == u'0' || (minInt > 0 && c == u'#')) ++minInt;
  }
  int decimals = 0, minFrac = 0;
  for (QChar c : fracPic) {
    if (c == u'0' || c == u'#') ++decimals;
    if (c == u'0') minFrac = decimals;
  }

  const Decimal d = roundDecimal(toDecimal(value), decimals, false);
  QString intText;
  for (int i = -std::max(d.point, 0); i < 0; ++i) intText.append(QLatin1Char(digitAt(d, i)));
  while (intText.size() < minInt) intText.prepend(u'0');
  QString fracText;
  for (int i = 0; i < decimals; ++i) fracText.append(QLatin1Char(digitAt(d, i)));
  while (fracText.size() > minFrac && fracText.endsWith(u'0')) fracText.chop(1);

  QString out;
  if (d.negative) out += u'-';
  out += prefix + intText;
  if (pointAt >= 0 || trailingPoint) out += u'.';
  out += fracText + tail;
  return out;
}

QString Str(double value) {
  const Decimal d = toDecimal(value);
  return (d.negative ? QStringLiteral("-") : QStringLiteral(" ")) + plain(d, false);
}

QString CStr(double value) {
  const Decimal d = toDecimal(value);
  return (d.negative ? QStringLiteral("-") : QString()) + plain(d, true);
}

}  // namespace records
