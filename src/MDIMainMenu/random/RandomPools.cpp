#include "MDIMainMenu/random/RandomPools.h"

#include <algorithm>
#include <utility>

#include "platform/fs/Fs.h"
#include "records/Catalogue.h"
#include "records/Paths.h"

namespace randomplayer {

QStringList fillOrder(QStringList listed) {
  // The second name moves to the end; the names themselves are moved, never copied.
  if (listed.size() >= 3) std::rotate(listed.begin() + 1, listed.begin() + 2, listed.end());
  return listed;
}

CatalogueNames namesByKind(QStringList listed) {
  // Each kind's own pattern, matched as its own listing would match it.
  CatalogueNames names;
  for (QString& name : listed) {
    if (platform::fs::matchesPattern(u"M*.DAT", name)) {
      names.music << std::move(name);
    } else if (platform::fs::matchesPattern(u"L*.DAT", name)) {
      if (platform::fs::matchesPattern(u"LL*.DAT", name)) names.legalIds << name;
      names.liners << std::move(name);
    }
  }
  return names;
}

bool isLegalIdName(const QString& listedName) {
  return listedName.startsWith(QLatin1String("LL")) || listedName.startsWith(QLatin1String("Ll"));
}

namespace {

// The first n fields of a listed record; fields it lacks stay empty.
QStringList readListed(platform::fs::FolderReader& data, const QString& listedName, int n) {
  records::CatalogueRecord r;
  try {
    if (platform::fs::isSafeName(listedName)) records::readCatalogueFile(data, listedName, n, r);
  } catch (const platform::fs::FileError&) {
  }
  if (r.fields.size() < n) r.fields.resize(n);
  return r.fields;
}

}  // namespace

MusicRow readMusicRow(platform::fs::FolderReader& data, QString listedName) {
  QStringList f = readListed(data, listedName, 8);
  // The rotation field (6) is read and not kept.
  return {std::move(listedName), std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]),
          std::move(f[4]),       std::move(f[6]), std::move(f[7])};
}

LinerRow readLinerRow(platform::fs::FolderReader& data, QString listedName) {
  // Nine reads: the ninth finds nothing in an 8-line record and an empty line in an
  // 11-line one; neither is kept.
  QStringList f = readListed(data, listedName, 9);
  return {std::move(listedName), std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]),
          std::move(f[4]),       std::move(f[5]), std::move(f[6]), std::move(f[7])};
}

RotationRow readRotationRow(platform::fs::FolderReader& data, const QString& recordId) {
  records::CatalogueRecord r;
  try {
    records::readCatalogueRecord(data, recordId, 8, r);
  } catch (const platform::fs::FileError&) {
    return {};
  }
  while (r.fields.size() < 8) r.fields << QString();
  return {r.fields[0], r.fields[2], r.fields[3], r.fields[4], r.fields[7]};
}

QString musicLine(const MusicRow& row) { return row.RecordId + QLatin1String("  ") + row.Title; }
QString linerLine(const LinerRow& row) { return row.RecordId + QLatin1String("  ") + row.Title; }
QString legalIdLine(const LinerRow& row) { return row.RecordId + QLatin1String("^ ") + row.Title; }

}  // namespace randomplayer
