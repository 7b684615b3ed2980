#include "MDIMainMenu/placeholders/ArtistTitle.h"

ArtistTitle::ArtistTitle() : ui::Form(ui::FormKind::MdiChild) {}

void ArtistTitle::build() {
  setCaption("Data File Editor");
  setSize(6000, 2100);
  PlaceholderText.create(*this, "ArtistTitle: this window comes with a later version of Zedra 4.", 240, 240, 5400, 1000);
  PlaceholderText.setWordWrap(true);
}
