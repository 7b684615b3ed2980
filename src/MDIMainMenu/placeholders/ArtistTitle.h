#pragma once
// Stands in for the music artist/title editor until its subsystem is built: a window with
// the class's name and caption.
#include "platform/ui/Ui.h"

class ArtistTitle : public ui::Form {
 public:
  ArtistTitle();
  ui::Label PlaceholderText{this};

 protected:
  void build() override;
};
