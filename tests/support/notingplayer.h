#pragma once

#include "platform/media/clipplayer.h"

#include <QList>
#include <QString>

// Stands in for the sound device of recordings: notes every request;
// position() is what the test sets.
class NotingClipPlayer : public media::ClipPlayer {
  public:
    struct Played {
        QString path;
        double start = 0;
        bool operator==(const Played&) const = default;
    };
    QList<Played> played;
    int stops = 0;
    double at = 0;
    QString reason; // why a clip would not be heard; empty: it would

    void play(const QString& path, double startSeconds) override {
        played.append({path, startSeconds});
    }
    void stop() override { ++stops; }
    double position() const override { return at; }
    QString unavailable() const override { return reason; }
};
