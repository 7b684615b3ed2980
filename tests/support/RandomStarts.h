#pragma once
// Each item start of a player, seen as "Play" returns on one of its two channels: the random
// player's crash check's child reports it on a pipe, the soaks check it at once. A channel going
// from just opened (stopped at its start) to playing is a start; a paused item that resumes,
// or a channel stopped at its end, is none.
#include <functional>
#include <memory>

#include "MDIMainMenu/random/RandomForm1.h"
#include "platform/audio/MediaPlayer.h"

namespace bench {

// `started(channelNumber, channel)` runs inside the "Play" command, before the player logs
// the item, for an item started on channel `one` (number 1) or `two` (2).
inline void watchStarts(platform::audio::MediaPlayer& one, platform::audio::MediaPlayer& two,
                        const std::function<void(int, const platform::audio::MediaPlayer&)>& started) {
  using platform::audio::MediaPlayer;
  int number = 1;
  for (MediaPlayer* channel : {&one, &two}) {
    auto before = std::make_shared<int>(MediaPlayer::ModeNotOpen);
    QObject::connect(channel, &MediaPlayer::modeChanged, channel, [channel, number, before, started](int mode) {
      const int was = *before;
      *before = mode;
      if (mode == MediaPlayer::ModePlaying && was == MediaPlayer::ModeStopped && channel->Position() <= 100)
        started(number, *channel);
    });
    ++number;
  }
}

// The random player's two channels. The window object outlives its widgets, so this may be
// set up before it opens.
inline void watchRandomStarts(RandomForm1& form,
                              const std::function<void(int, const platform::audio::MediaPlayer&)>& started) {
  watchStarts(form.MMControl1, form.MMControl2, started);
}

}  // namespace bench
