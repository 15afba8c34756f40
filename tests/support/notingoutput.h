#pragma once

#include "platform/speech/soundoutput.h"

#include <QByteArray>
#include <QList>

// Stands in for the sound device of speech: keeps the sounds it was handed.
class HeardOutput : public speech::SoundOutput {
  public:
    explicit HeardOutput(QList<QByteArray>& heard) : heard_(heard) {}
    void play(const QByteArray& samples, const speech::WaveFormat&) override { heard_ << samples; }
    void stop() override {}

  private:
    QList<QByteArray>& heard_;
};
