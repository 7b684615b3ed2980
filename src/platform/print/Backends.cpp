#include "platform/print/Backends.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>

namespace platform::print {

bool render(const Document& doc, QPrinter& printer, QString& reason) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    reason = QStringLiteral("The printer could not start the document.");
    return false;
  }
  // Lines are laid out in points; the painter draws in device pixels from the top left
  // corner of the printable area.
  const double px = printer.resolution() / 72.0;
  QString family;
  double size = -1;
  FontGeometry g;
  for (qsizetype p = 0; p < doc.pages.size(); ++p) {
    if (p > 0 && !printer.newPage()) {
      reason = QStringLiteral("The printer could not start page %1.").arg(p + 1);
      printer.abort();
      painter.end();
      return false;
    }
    double y = 0;
    for (const Line& line : doc.pages[p].lines) {
      if (line.family != family || line.size != size) {
        family = line.family;
        size = line.size;
        painter.setFont(fontOf(family, size));
        g = geometryOf(family, size);
      }
      if (!line.text.isEmpty()) painter.drawText(QPointF(0, (y + g.ascent) * px), line.text);
      y += g.lineHeight;
    }
  }
  if (!painter.end()) {
    reason = QStringLiteral("The printer could not finish the document.");
    return false;
  }
  if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
    reason = QStringLiteral("The printer reported an error.");
    return false;
  }
  return true;
}

QString DefaultPrinterBackend::deviceName() { return QPrinterInfo::defaultPrinterName(); }

QPageLayout DefaultPrinterBackend::pageLayout() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  QPageSize paper = info.isNull() ? QPageSize() : info.defaultPageSize();
  if (!paper.isValid()) paper = QPageSize(QPageSize::Letter);
  return standardLayout(paper);
}

bool DefaultPrinterBackend::send(const Document& doc, QString& reason) {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull() || info.printerName().isEmpty()) {
    reason = QStringLiteral("No default printer is set up.");
    return false;
  }
  QPrinter printer(info, QPrinter::HighResolution);
  if (!printer.isValid()) {
    reason = QStringLiteral("The printer \"%1\" cannot be used.").arg(info.printerName());
    return false;
  }
  printer.setDocName(doc.title);
  printer.setFullPage(false);
  printer.setPageLayout(doc.layout);
  return render(doc, printer, reason);
}

QString PdfBackend::deviceName() { return QDir::toNativeSeparators(target_); }

QPageLayout PdfBackend::pageLayout() { return standardLayout(QPageSize(QPageSize::Letter)); }

QString PdfBackend::fileForNext() {
  if (target_.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) return target_;
  const QString stem = QStringLiteral("zedra-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = QDir(target_).filePath(stem + QStringLiteral(".pdf"));
  for (int n = 2; QFileInfo::exists(name); ++n)
    name = QDir(target_).filePath(stem + QStringLiteral("-%1.pdf").arg(n));
  return name;
}

bool PdfBackend::send(const Document& doc, QString& reason) {
  if (!target_.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) && !QDir().mkpath(target_)) {
    reason = QStringLiteral("The folder %1 cannot be made.").arg(target_);
    return false;
  }
  const QString file = fileForNext();
  const QString part = file + QStringLiteral(".part");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFileName(part);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setDocName(doc.title);
  printer.setFullPage(false);
  printer.setPageLayout(doc.layout);
  if (!render(doc, printer, reason)) {
    QFile::remove(part);
    if (reason.startsWith(QStringLiteral("The printer could not start")))
      reason = QStringLiteral("The file %1 cannot be written.").arg(file);
    return false;
  }
  // Replaces an older file of the same name in one step.
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0) {
    QFile::remove(part);
    reason = QStringLiteral("The file %1 cannot be written.").arg(file);
    return false;
  }
  last_ = file;
  return true;
}

}  // namespace platform::print
