#pragma once

#include "lexiphon/generation/makewav.h"
#include "lexiphon/generation/runfolders.h"
#include "lexiphon/generation/wavmerge.h"
#include "lexiphon/settings/settings.h"
#include "platform/encoder/encoder.h"
#include "platform/prompts/prompts.h"
#include "platform/speech/voice.h"
#include "tests/support/testenv.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

// Small audio files made by the tests.
// The samples: the file's bytes after the 44-byte header.
QByteArray dataOf(const QString& path);
// A 16-bit mono PCM WAV holding a tone per stretch: {seconds, hertz} pairs.
void writeToneWav(const QString& path, std::initializer_list<std::pair<double, double>> stretches,
                  int sampleRate = 16000);
void writeText(const QString& path, const QByteArray& text);

// Settings with the installed voices chosen and every count 1.
Settings testSettings();

// A program folder with letters and temp folder, the real encoder and voice,
// scripted prompts and the state a run keeps.
class AudioTest : public ::testing::Test {
  protected:
    AudioTest();
    QString temp(const QString& name) const;
    // The samples of the file after the encoder round trip, made outside the
    // temp folder so that the code under test cannot share the result.
    QByteArray roundTripped(const QString& path, bool mp3 = false);
    // The first message box with the title, or null.
    const ScriptedPrompts::Record* findTitled(const QString& title) const;

    TestHome home;
    RunFolders folders{home.path()};
    ScriptedPrompts prompts;
    encoder::Lame lame{encoder::findLame(home.path())};
    speech::Voice voice;
    WavMerger merger{prompts};
    Settings s = testSettings();
};
