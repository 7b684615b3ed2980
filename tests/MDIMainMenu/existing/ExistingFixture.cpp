#include "ExistingFixture.h"

#include <QCoreApplication>
#include <QListView>
#include <QMouseEvent>
#include <algorithm>

#include "platform/audio/AudioEngine.h"

namespace existing {

QStringList ExistingTest::listed(EntryScreen& s) {
  QStringList names;
  for (int i = 0; i < s.File1.ListCount(); ++i) names << s.File1.List(i);
  return names;
}

namespace {

QListView* listOf(EntryScreen& s) { return static_cast<QListView*>(s.File1.widget()); }

QPoint entryCentre(EntryScreen& s, const QString& name) {
  QListView* lw = listOf(s);
  QAbstractItemModel* m = lw->model();
  const auto found = m->match(m->index(0, 0), Qt::DisplayRole, name, -1, Qt::MatchFixedString);
  EXPECT_EQ(found.size(), 1) << name.toStdString() << " is not listed";
  return found.isEmpty() ? QPoint() : lw->visualRect(found.first()).center();
}

void mouse(QWidget* target, QEvent::Type type, QPoint pos) {
  QMouseEvent e(type, pos, target->mapToGlobal(pos), Qt::LeftButton,
                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}

}  // namespace

void ExistingTest::clickEntry(EntryScreen& s, const QString& name) {
  const QPoint p = entryCentre(s, name);
  QWidget* viewport = listOf(s)->viewport();
  mouse(viewport, QEvent::MouseButtonPress, p);
  mouse(viewport, QEvent::MouseButtonRelease, p);
}

void ExistingTest::doubleClickEntry(EntryScreen& s, const QString& name) {
  clickEntry(s, name);
  const QPoint p = entryCentre(s, name);
  QWidget* viewport = listOf(s)->viewport();
  mouse(viewport, QEvent::MouseButtonDblClick, p);
  mouse(viewport, QEvent::MouseButtonRelease, p);
}

void ExistingTest::pressEnterInList(EntryScreen& s) {
  testsupport::sendKey(listOf(s), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
}

void ExistingTest::writeRecord(const QString& id, const QStringList& values) {
  QByteArray text;
  for (const QString& v : values) {
    if (v == QLatin1String("\n"))
      text += "\r\n";
    else if (v == QLatin1String("#NULL#"))
      text += "#NULL#\r\n";
    else
      text += '"' + v.toLatin1() + "\"\r\n";
  }
  testsupport::writeHostFile(QStringLiteral("C:\\ZDDATA\\") + id + QStringLiteral(".DAT"), text);
}

void ExistingTest::play(int ms) {
  // In steps of 50 ms, so that every timer tick sees the audio played up to its time.
  for (int done = 0; done < ms; done += 50) {
    const int step = std::min(50, ms - done);
    platform::audio::AudioEngine::instance().render(44100 * step / 1000);
    clock.advance(step);
  }
}

}  // namespace existing
