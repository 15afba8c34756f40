// The main window program as it is started: its arguments, and a start in a
// new portable folder.
#include "lexiphon/app/commandline.h"
#include "tests/support/testenv.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Started {
    int code = -1;
    QString err;
};

// The program with the test's LEXIPHON_HOME and registry, on the offscreen
// platform; it ends once its window has painted.
Started start(const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LEXIPHON_EXIT_AFTER_PAINT", "1");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(LEXIPHON_WINDOW), arguments);
    p.closeWriteChannel();
    Started s;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return s;
    }
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
}

} // namespace

TEST(WindowArguments, AtMostOneFileAndNoUnknownOption) {
    struct Case {
        QStringList arguments;
        QString file;
        QString error;
    };
    const QString dashHint =
        QStringLiteral(" (a file whose name starts with \"-\" is given after \"--\" or as ./%1)");
    const Case cases[] = {
        {{}, "", ""},
        {{"words.csv"}, "words.csv", ""},
        {{"./-dash.txt"}, "./-dash.txt", ""},
        {{"--", "-dash.txt"}, "-dash.txt", ""},
        {{"--", "--"}, "--", ""},
        {{"-dash.txt"}, "", "unknown option -dash.txt" + dashHint.arg("-dash.txt")},
        {{"a.txt", "--bogus"}, "", "unknown option --bogus" + dashHint.arg("--bogus")},
        {{"a.txt", "b.txt"}, "", "one word list at a time (2 given)"},
    };
    for (const Case& c : cases) {
        const WindowArguments parsed = parseWindowArguments(c.arguments);
        EXPECT_EQ(parsed.file, c.file) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.error, c.error) << c.arguments.join(' ').toStdString();
    }
}

// An unknown option, a misspelt one or a list named like one, is refused
// with the usage before any window opens.
TEST(WindowProgram, RefusesAnUnknownOptionWithTheUsage) {
    TestHome home;
    const Started s = start({"-dash.txt"});
    EXPECT_EQ(s.code, 2);
    // After what Qt may say on starting.
    EXPECT_TRUE(s.err.endsWith("\nlexiphon: unknown option -dash.txt (a file whose name starts "
                               "with \"-\" is given after \"--\" or as ./-dash.txt)\n"
                               "Usage: lexiphon [--help] [--version] [--] [FILE]\n"
                               "lexiphon --help describes it.\n") ||
                s.err.startsWith("lexiphon: unknown option -dash.txt"))
        << s.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.file("word.db")));
}

// A new portable folder, not made yet, opens the window with the build's
// letters; Qt's own options are no unknown ones.
TEST(WindowProgram, StartsInANewPortableFolder) {
    TestHome home;
    const QString folder = home.file("words");
    qputenv("LEXIPHON_HOME", folder.toUtf8());
    const Started s = start({"-platform", "offscreen"});
    EXPECT_EQ(s.code, 0) << s.err.toStdString();
    EXPECT_FALSE(s.err.contains("Can't find")) << s.err.toStdString();
    EXPECT_TRUE(QFile::exists(folder + "/word.db"));
    EXPECT_FALSE(QFile::exists(folder + "/letter"));
}
