#pragma once

#include <QList>
#include <QString>

// Two lessons made by the test: English sentences spoken by the speech layer
// into a WAV, encoded to MP3 through the codec, and their LRC files:
//  - greetings: GBK with LF; translations on lines of their own, one before
//    its English line; a line holding both; metadata tags; a music mark;
//  - weather: UTF-8 with CR LF; [offset:+200]; a line with two time tags, the
//    second past the end of the recording.
struct FixtureLesson {
    QString name; // the [ti:] of its LRC
    QString audio;
    QString lrc;
    // Where each spoken sentence starts, in seconds as the LRC gives it.
    QList<double> starts;
    double seconds = 0; // the length of the recording
};

struct LessonFixture {
    FixtureLesson greetings;
    FixtureLesson weather;
};

// Writes NAME.mp3 and NAME.lrc of both lessons into the folder. Empty names
// when the speech layer or encoder fails (the test then fails).
LessonFixture makeLessons(const QString& folder);

// The sentences of each lesson as they must be stored: the English sentence,
// a space and its translation.
inline const QStringList kGreetings = {"Good morning, Tom. 早上好，汤姆。",
                                       "How are you today? 你好吗？",
                                       "I look forward to the weekend. 我盼望周末。"};
inline const QStringList kWeather = {"It is a sunny day. 今天是晴天。",
                                     "Look at the sky. 看看天空。"};
