#include "CatalogueFixture.h"

namespace cattest {

void CatalogueTest::SetUp() {
  WindowTest::SetUp();
  makeDir(QStringLiteral("C:\\ZDTEMPLT"));
}

}  // namespace cattest
