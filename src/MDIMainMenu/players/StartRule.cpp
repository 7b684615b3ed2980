#include "MDIMainMenu/players/StartRule.h"

namespace players {

bool heardAlone(ItemKind kind) {
  return kind == ItemKind::Spot || kind == ItemKind::TimeAnnouncement || kind == ItemKind::BreakItem;
}

ItemKind itemKindOfId(const QString& id) {
  if (id.startsWith(u'>')) {
    return id.size() >= 2 && (id[1] == u'T' || id[1] == u't') ? ItemKind::TimeAnnouncement : ItemKind::Silent;
  }
  if (id.startsWith(u'S') || id.startsWith(u's')) return ItemKind::Spot;
  if (id.startsWith(QLatin1String("LL"), Qt::CaseInsensitive)) return ItemKind::LegalId;
  if (id.startsWith(u'L') || id.startsWith(u'l')) return ItemKind::Liner;
  return ItemKind::Song;
}

ItemKind itemKindOfFile(const QString& fileName) {
  const int slash = fileName.lastIndexOf(u'\\');
  const QString folder = fileName.left(slash);
  if (folder.endsWith(QLatin1String("\\ZDTIME"), Qt::CaseInsensitive)) return ItemKind::TimeAnnouncement;
  return itemKindOfId(fileName.mid(slash + 1));
}

StartAnswer mayStartNow(const StartQuestion& q) {
  // Nothing to hear starts nothing under anything.
  if (q.item == ItemKind::Silent) return StartAnswer::Now;
  int sounding = 0;
  for (const auto& s : q.channels) {
    if (!s) continue;
    ++sounding;
    // Nothing starts under a spot, a time announcement or a break's item.
    if (heardAlone(s->kind)) return StartAnswer::Wait;
  }
  if (sounding == 0) return StartAnswer::Now;
  // A spot, a time announcement or a break's item waits until nothing sounds.
  if (heardAlone(q.item)) return StartAnswer::Wait;
  // Never a third item over two.
  if (sounding > 1) return StartAnswer::Wait;
  const Sounding& on = q.channels[0] ? *q.channels[0] : *q.channels[1];
  if (q.path == StartPath::Overlap)
    return q.tailSeconds > 0 && on.secondsLeft <= q.tailSeconds ? StartAnswer::Now : StartAnswer::Wait;
  // Following an item that ended: only under the tail of one the run has moved past, never
  // over the item on air.
  return on.leaving ? StartAnswer::Now : StartAnswer::Wait;
}

}  // namespace players
