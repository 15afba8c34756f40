#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// In-memory mirror of the settings key "Software\Sonrel\Lexiphon": one field
// per stored value, named as the value. Defaults are the values a first start
// uses. Pause lengths are seconds; list positions are 0-based.
using SubstitutionTable = QList<QPair<QString, QString>>;

// The order in which a word's parts are read (`Sequence`). Every order starts
// with the word and its spelling except MeaningFirst, which reads the meaning
// before the word.
enum class ReadingOrder {
    ExampleThenMeaning = 1,          // word, example, meaning
    MeaningThenExample = 2,          // word, meaning, example
    WordAgainExampleThenMeaning = 3, // word, word again, example, meaning
    WordAgainMeaningThenExample = 4, // word, word again, meaning, example
    MeaningFirst = 5,                // meaning, word, example
};
// The orders 2, 4 and 5 read the example last, after the meaning.
bool exampleShownThird(ReadingOrder order);

// Which words a run takes (`WordSelect`).
enum class WordFilter { All = 1, Marked = 2, Unmarked = 3 };

// What a line of the word list shows besides its number (`DispMode`).
enum class DisplayMode { Word = 1, Meaning = 2, WordAndMeaning = 3 };

struct Settings {
    // Main window flags
    bool Spell = true;
    bool Sample = true;
    bool Mean = true;
    bool WLC = true;
    bool MemAid = true;
    bool MemRoot = true;
    int MergeNum = 25;
    int DispMode = 1; // 1 word, 2 meaning, 3 word and meaning
    bool FuzzySearch = true;
    bool LoadAccurate = true;
    bool ReadSampleCN = false;
    bool AutoSearch = true;
    bool DispMouse = true;
    bool DispMouseDelay = true;
    // Example chooser flags
    bool KeyWordMatch = false;
    bool PhraseAutoFuzzy = true;
    // Voice settings dialog
    QString VOICE1; // empty until resolved against the installed voices
    QString VOICEC;
    int EnTTSRate = 0;
    int ChTTSRate = 0;
    int EnAudioFormat = 14; // position in AudioFormatList
    int CnAudioFormat = 14;
    QString IDX;
    QString IDXCN;
    QString IDXSample;
    bool CheckFile = false;
    bool ECTTS = true;
    bool MeanAll = true;
    bool UseLongmanSample = true;
    bool UseExtSample = true;
    bool NoSampleLRC = false;
    bool CNSample = false;
    bool SplitSampleRapid = false;
    bool ArrowKey = false;
    int WordTimes = 1;
    int LetterTimes = 1;
    int MeanTimes = 1;
    int SampleTimes = 1;
    double WordSpaceTime = 1;
    double LetterSpaceTime = 1;
    double MeanSpaceTime = 1;
    double SampleSpaceTime = 2;
    double MeancnSpacetime = 1;
    double Delaytime = 1;
    int Mp3Rate = 2;    // position in BitRateList
    int Sequence = 4;   // reading order 1..5
    int WordSelect = 1; // 1 all, 2 marked, 3 unmarked
    QString SLCtext;
    QString WLCtext;
    bool UseSampleDB = false;
    // The MP3 encoder: "internal" (or empty) in the program, "lame" or the
    // absolute path of a lame program.
    QString Encoder;
    // The output folder the user chose; empty: the default output folder.
    QString OutputDir;
    // The MP3s' ID3 tags: on unless "0"; the album name (empty: "Lexiphon").
    bool Id3Tags = true;
    QString Album;
    // The group's number in front of each file name; off unless "1".
    bool NumberFiles = false;
    // "GBK" (the default) or "UTF-8" (written with a byte order mark).
    QString LrcEncoding = QStringLiteral("GBK");
    // Subtitles beside each MP3/LRC pair: "none" (also what an empty or
    // unknown stored text reads as), "srt", "vtt" or "srt,vtt".
    QString Subtitles = QStringLiteral("none");
    // An M3U8 list of the run's MP3s ("lexiphon.m3u8"); off unless "1".
    bool Playlist = false;

    // Not in the key: the example-audio root folder (kept in the example database).
    QString maindir;
    // Parsed substitution lists.
    SubstitutionTable SLCtable;
    SubstitutionTable WLCtable;

    // The stored numbers as what they mean (the loader keeps them in range).
    ReadingOrder readingOrder() const { return static_cast<ReadingOrder>(Sequence); }
    WordFilter wordFilter() const { return static_cast<WordFilter>(WordSelect); }
    DisplayMode displayMode() const { return static_cast<DisplayMode>(DispMode); }
};

// Default texts of the two substitution lists.
extern const char* const kDefaultSLCtext;
extern const char* const kDefaultWLCtext;
// The entry of the Chinese voice list that means "no Chinese voice".
extern const char* const kNoChineseVoice;
// Texts the three index boxes show while no index file is stored.
extern const char* const kPromptIDX;
extern const char* const kPromptIDXCN;
extern const char* const kPromptIDXSample;

// A record holding every default, the two lists included and parsed.
Settings defaultSettings();

// The 36 speech audio formats ("8kHz8BitMono" ... "48kHz16BitStereo"); entry i
// is the speech audio format type i + 4.
const QStringList& AudioFormatList();
// A position outside the list gives the type of the default "16kHz16BitMono".
int audioFormatType(int position);

// MP3 bit rates in kbps: "16" ... "128".
const QStringList& BitRateList();

enum class ListKind { SLC, WLC };
// Appends a final ";" to the text when it lacks one (the box shows it too).
QString withFinalSemicolon(const QString& text);
// Pairs "key=replacement" of the ";"-separated text, in order; pieces without a
// key or with a replacement shorter than minReplacement are skipped. WLC
// replacements are spoken as sentences, so they are wrapped in "。".
SubstitutionTable parselist(const QString& text, ListKind kind, int minReplacement = 1);

// Lenient numbers of stored texts: the leading decimal number after any
// spaces (optional sign, digits and, for leadingNumber, a fraction); 0 when
// the text starts with none. leadingInteger drops the fraction.
double leadingNumber(const QString& text);
int leadingInteger(const QString& text);
