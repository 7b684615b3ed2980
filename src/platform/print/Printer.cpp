#include "platform/print/Printer.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QCoreApplication>
#include <QImage>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/fs/Background.h"
#include "platform/ui/EndProgram.h"
#include "platform/ui/Form.h"

#include "platform/print/Backends.h"
#include "platform/ui/Dialogs.h"
#include "records/Numbers.h"

namespace platform::print {

namespace {

// Metrics are taken at the resolution documents are drawn at, then given in points.
constexpr double kDrawDpi = 1200.0;

bool isFixedName(const QString& name) {
  return name.isEmpty() || name.compare(QStringLiteral("Terminal"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString Num(double value) { return records::Str(value) + QLatin1Char(' '); }

QStringList layoutLine(const QList<Item>& items) {
  QStringList lines;
  QString line;
  for (const Item& item : items) {
    if (item.column > 0) {
      if (line.size() >= item.column) {  // the column is already taken: next line
        lines << line;
        line.clear();
      }
      line += QString(item.column - 1 - line.size(), QLatin1Char(' '));
    }
    line += item.text;
  }
  lines << line;
  return lines;
}

QString fixedFamily() {
  static const QString family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  return family;
}

QFont fontOf(const QString& family, double size) {
  QFont font(family);
  font.setPointSizeF(size);
  font.setStyleHint(QFont::TypeWriter);
  // Nothing of the windows' font (its narrower width) reaches paper: a column is a column.
  font.setStretch(QFont::Unstretched);
  return font;
}

FontGeometry geometryOf(const QString& family, double size) {
  // Per thread: documents are also drawn beside the window thread.
  thread_local QString lastFamily;
  thread_local double lastSize = -1;
  thread_local FontGeometry last;
  if (family == lastFamily && size == lastSize) return last;
  thread_local QImage device = [] {
    QImage img(1, 1, QImage::Format_Mono);
    const int dpm = static_cast<int>(std::lround(kDrawDpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
  }();
  const QFontMetricsF fm(fontOf(family, size), &device);
  const double toPoints = 72.0 / kDrawDpi;
  FontGeometry g;
  // Six lines to the inch at 10 points, whatever the font's own leading.
  g.lineHeight = size * 1.125;
  g.ascent = fm.ascent() * toPoints;
  g.charWidth = fm.horizontalAdvance(QLatin1Char('M')) * toPoints;
  lastFamily = family;
  lastSize = size;
  last = g;
  return g;
}

QPageLayout standardLayout(const QPageSize& paper) {
  const double margin = 0.3 * 72;  // points
  return QPageLayout(paper, QPageLayout::Portrait, QMarginsF(margin, margin, margin, margin), QPageLayout::Point);
}

QString Printer::FontName() const { return isFixedName(fontName_) ? fixedFamily() : fontName_; }

void Printer::setFontName(const QString& name) { fontName_ = name; }

void Printer::setFontSize(double points) {
  if (points >= 1) size_ = points;
}

void Printer::setBackend(Backend* backend) { backend_ = backend; }

Backend& Printer::backend() {
  if (backend_) return *backend_;
  if (!default_) default_ = defaultBackend();
  return *default_;
}

QString Printer::DeviceName() { return backend().deviceName(); }

void Printer::startDocument() {
  if (!doc_.pages.isEmpty()) return;
  doc_.title = QStringLiteral("Zedra");
  doc_.layout = backend().pageLayout();
  doc_.pages.append(print::Page{});
  used_ = 0;
}

void Printer::addLine(const QString& text) {
  const QString family = FontName();
  const FontGeometry g = geometryOf(family, size_);
  const QRectF area = doc_.layout.paintRect(QPageLayout::Point);
  if (used_ + g.lineHeight > area.height() && !doc_.pages.last().lines.isEmpty()) {
    ++page_;  // the line would run off the paper
    doc_.pages.append(print::Page{});
    used_ = 0;
  }
  doc_.pages.last().lines.append({text, family, size_});
  used_ += g.lineHeight;
}

void Printer::Print(const QList<Item>& items) {
  startDocument();
  printed_ = true;
  const FontGeometry g = geometryOf(FontName(), size_);
  const int columns = std::max(1, static_cast<int>(doc_.layout.paintRect(QPageLayout::Point).width() / g.charWidth));
  for (QString line : layoutLine(items)) {
    if (line.size() > columns) {
      // Wider than the paper: what does not fit continues on the next line.
      while (line.endsWith(QLatin1Char(' '))) line.chop(1);
      while (line.size() > columns) {
        addLine(line.left(columns));
        line = line.mid(columns);
      }
    }
    addLine(line);
  }
}

void Printer::NewPage() {
  startDocument();
  ++page_;
  doc_.pages.append(print::Page{});
  used_ = 0;
}

namespace {

void reportNotPrinted(QString reason) {
  if (reason.isEmpty()) reason = QStringLiteral("The printer did not take the document.");
  platform::dialogs().MsgBox(reason + QLatin1Char('\n') + QStringLiteral("Nothing was printed."),
                             platform::vbOKOnly + platform::vbExclamation, QStringLiteral("Printer Not Available"));
}

// A document drawn beside the window thread.
struct Sending {
  std::unique_ptr<platform::fs::BackgroundTask> task;
  std::mutex mutex;
  bool sent = false;
  QString reason;
  bool reported = false;  // window thread
};

std::vector<std::shared_ptr<Sending>>& sending() {
  static std::vector<std::shared_ptr<Sending>> list;
  return list;
}

// Window thread: the box of a failed document, once.
void settle(const std::shared_ptr<Sending>& s) {
  if (s->reported) return;
  s->reported = true;
  bool sent;
  QString reason;
  {
    std::lock_guard lock(s->mutex);
    sent = s->sent;
    reason = s->reason;
  }
  std::erase(sending(), s);
  if (!sent) reportNotPrinted(reason);
}

}  // namespace

void Printer::EndDoc() {
  if (!printed_) {
    reset();
    return;
  }
  Document doc = std::move(doc_);
  reset();
  while (doc.pages.size() > 1 && doc.pages.last().lines.isEmpty()) doc.pages.removeLast();
  QString reason;
  if (!backend().send(doc, reason)) reportNotPrinted(reason);
}

void Printer::EndDocInBackground() {
  Backend& target = backend();
  if (!printed_ || !target.sendsBesideWindowThread() || !QCoreApplication::instance()) {
    EndDoc();
    return;
  }
  auto doc = std::make_shared<Document>(std::move(doc_));
  reset();
  while (doc->pages.size() > 1 && doc->pages.last().lines.isEmpty()) doc->pages.removeLast();
  static const bool waitsAtExit = [] {
    // A document being drawn when the program ends still reaches the printer.
    platform::atProgramExit([] {
      for (const auto& s : sending()) s->task->wait();
      sending().clear();
    });
    return true;
  }();
  (void)waitsAtExit;
  auto s = std::make_shared<Sending>();
  std::weak_ptr<Sending> weak = s;
  sending().push_back(s);
  s->task = std::make_unique<platform::fs::BackgroundTask>([doc, &target, raw = s.get(), weak] {
    // One document at a time: two sent at once must not pick the same file or interleave.
    static std::mutex oneAtATime;
    QString reason;
    bool sent;
    {
      std::lock_guard order(oneAtATime);
      sent = target.send(*doc, reason);
    }
    {
      std::lock_guard lock(raw->mutex);
      raw->sent = sent;
      raw->reason = reason;
    }
    platform::ui::post(QCoreApplication::instance(), [weak] {
      if (auto done = weak.lock()) settle(done);
    });
  });
}

void finishPrinting() {
  const auto list = sending();
  for (const auto& s : list) {
    s->task->wait();
    settle(s);
  }
}

void Printer::KillDoc() { reset(); }

void Printer::reset() {
  doc_ = Document{};
  page_ = 1;
  printed_ = false;
  used_ = 0;
}

Printer& printer() {
  static Printer p;
  return p;
}

std::unique_ptr<Backend> defaultBackend() {
  const QString pdf = qEnvironmentVariable("ZEDRA_PRINT_TO_PDF");
  if (!pdf.isEmpty()) return std::make_unique<PdfBackend>(pdf);
  return std::make_unique<DefaultPrinterBackend>();
}

}  // namespace platform::print
